// The window's local storage, or nothing where the page runs without one (the page's tests in
// Node). Reaching it can throw where the web view keeps no storage for the page: `localStore`
// passes that on, for the one write whose failure the user is told about (the language
// choice); `quietStore` gives nothing instead, for the preferences whose failures are ignored.
// Smoke-test mode reads and writes none of it; the callers decide that.
export function localStore(): Storage | undefined {
  return typeof localStorage === 'undefined' ? undefined : localStorage;
}

export function quietStore(): Storage | undefined {
  try {
    return localStore();
  } catch {
    return undefined;
  }
}
