import { defineConfig } from 'vitest/config';

// The page is served from the program's own scheme, so every asset is addressed from "/".
// The smoke-test driver stays a chunk of its own: it is loaded only in smoke-test mode.
export default defineConfig({
  base: '/',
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
    // Limits for hangs only: browser cases start a dev server, a Chromium and a page and drive
    // it step by step, each step waiting for what it needs; on a loaded machine (two `make
    // test` runs side by side) a page's first boot alone took over 30 s.
    testTimeout: 300_000,
    hookTimeout: 300_000,
    expect: { poll: { timeout: 120_000 } },
    // Each browser test file starts a dev server and a Chromium; a few at a time is plenty.
    maxWorkers: 4,
  },
});
