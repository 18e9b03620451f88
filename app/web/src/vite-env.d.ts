/// <reference types="vite/client" />

// Given by the build (vite.config.ts): the settings the page shares with the native side.
declare const __MIRABONT_SETTINGS__: {
  apiHost: string;
  appStorePage: string;
  playStorePage: string;
};
