// The window's local storage, or nothing where the page runs without one (the page's tests in
// Node). Smoke-test mode reads and writes none of it; the callers decide that.
export function localStore(): Storage | undefined {
  return typeof localStorage === 'undefined' ? undefined : localStorage;
}
