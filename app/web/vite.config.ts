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
    // A limit for hangs only: browser cases start a page and drive it step by step.
    testTimeout: 30_000,
  },
});
