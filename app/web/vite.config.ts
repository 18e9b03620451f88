import { defineConfig } from 'vitest/config';

// The page is served from the program's own scheme, so every asset is addressed from "/".
// The smoke-test driver stays a chunk of its own: it is loaded only in smoke-test mode.
export default defineConfig({
  base: '/',
  // The smoke driver's test switch: the name of one check to fail on purpose. Only a test's
  // page build sets it (tests/browser/smoke.test.ts); the shipped page has none.
  define: { __SMOKE_FORCED_FAILURE__: 'null' },
  oxc: { jsx: { runtime: 'automatic', importSource: 'preact' } },
  build: {
    target: 'es2022',
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/[name]-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/[name]-[hash][extname]',
      },
    },
  },
  test: {
    environment: 'node',
    include: ['tests/**/*.test.ts', 'tests/**/*.test.tsx'],
    // Limits for hangs only: browser cases start a page and drive it step by step, and under
    // a loaded machine (the whole `make test` runs at once) a step can take seconds.
    testTimeout: 60_000,
    expect: { poll: { timeout: 15_000 } },
    // Each browser test file starts a dev server and a Chromium; a few at a time is plenty.
    maxWorkers: 4,
    // One more try for a case that failed: a page driven step by step on a machine running
    // the whole test suite at once can miss a step now and then; a fault that holds fails twice.
    retry: 1,
  },
});
