/// <reference types="vite/client" />

// Set only by a test's page build: the smoke driver then fails the check of that message.
declare const __SMOKE_FORCED_FAILURE__: string | null;

// Given by the build (vite.config.ts): the settings the page shares with the native side.
declare const __MIRABONT_SETTINGS__: {
  apiHost: string;
  appStorePage: string;
  playStorePage: string;
};
