// The page benches: run by bench/run-all.sh (`npx vitest run --config bench/vitest.config.ts`),
// never by `make test`. Each file prints its rows; nothing is asserted about speed.
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';
import pageConfig from '../vite.config';

// The page's own build constants (settings, test switches), as its tests get them.
const { define } = pageConfig({ command: 'serve', mode: 'test' });

export default defineConfig({
  root: fileURLToPath(new URL('..', import.meta.url)),
  define,
  oxc: { jsx: { runtime: 'automatic', importSource: 'preact' } },
  test: {
    environment: 'node',
    include: ['bench/**/*.bench.ts'],
    testTimeout: 1_800_000,
    hookTimeout: 600_000,
    // One file at a time: benches running together would slow each other down.
    fileParallelism: false,
  },
});
