/// <reference types="vite/client" />

// Set only by a test's page build: the smoke driver then fails the check of that message.
declare const __SMOKE_FORCED_FAILURE__: string | null;
