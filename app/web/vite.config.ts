import { readFileSync } from 'node:fs';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

// The settings the page shares with the native side. The build (cmake/web_assets.cmake) hands
// them over in the environment; a release build without them is refused rather than built
// for the example hosts. The dev server and the tests use the example hosts.
const SETTING_NAMES = ['MIRABONT_API_HOST', 'MIRABONT_APP_STORE_PAGE', 'MIRABONT_PLAY_STORE_PAGE'] as const;
const EXAMPLE_SETTINGS: Record<(typeof SETTING_NAMES)[number], string> = {
  MIRABONT_API_HOST: 'api.mirabont.example',
  MIRABONT_APP_STORE_PAGE: 'https://apps.apple.com/app/id0000000000',
  MIRABONT_PLAY_STORE_PAGE: 'https://play.google.com/store/apps/details?id=com.mirabont.mobile',
};

function pageSettings(release: boolean) {
  const missing = SETTING_NAMES.filter((name) => !process.env[name]);
  if (release && missing.length > 0) {
    throw new Error(`the page build takes ${missing.join(', ')} from its environment; build it through CMake`);
  }
  const value = (name: (typeof SETTING_NAMES)[number]) => (release ? process.env[name]! : EXAMPLE_SETTINGS[name]);
  return {
    apiHost: value('MIRABONT_API_HOST'),
    appStorePage: value('MIRABONT_APP_STORE_PAGE'),
    playStorePage: value('MIRABONT_PLAY_STORE_PAGE'),
  };
}

// The page's floor colour lives in the theme's tokens only. The page's body is painted in it
// before the style sheet arrives, and the native side paints the window and the web view in
// it before the page's first frame: it reads it from the built index.html (gen-assets.mjs).
function floorColour(): Plugin {
  const tokens = readFileSync(new URL('./src/theme/tokens.css', import.meta.url), 'utf8');
  const floor = /--floor:\s*(#[0-9a-f]{6});/i.exec(tokens)?.[1];
  if (!floor) throw new Error('src/theme/tokens.css names no --floor colour as #rrggbb');
  return { name: 'floor-colour', transformIndexHtml: (html) => html.replaceAll('%FLOOR%', floor) };
}

// The page is served from the program's own scheme, so every asset is addressed from "/".
// The smoke-test driver stays a chunk of its own: it is loaded only in smoke-test mode. The
// main module is small and asks for `load` at once; the main component and the screens kept
// out of the first frame come as chunks of their own. The style sheet stays one file, linked
// from the page, so that nothing is painted unstyled.
export default defineConfig(({ command, mode }) => ({
  base: '/',
  plugins: [floorColour()],
  define: {
    __MIRABONT_SETTINGS__: JSON.stringify(pageSettings(command === 'build' && mode !== 'test')),
    // The smoke driver's test switch: the name of one check to fail on purpose. Only a test's
    // page build sets it (tests/browser/smoke.test.ts); the shipped page has none.
    __SMOKE_FORCED_FAILURE__: 'null',
  },
  oxc: { jsx: { runtime: 'automatic', importSource: 'preact' } },
  build: {
    target: 'es2022',
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/[name]-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        // The one style sheet keeps the page's name.
        assetFileNames: (asset) =>
          asset.names.some((name) => name.endsWith('.css')) ? 'assets/index-[hash][extname]' : 'assets/[name]-[hash][extname]',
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
}));
