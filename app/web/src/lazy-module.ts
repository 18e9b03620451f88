// A module fetched on its first use rather than with the page's first scripts. `loaded` gives
// it once it is here; `load` fetches it once, and after a failed fetch the next use tries again.
export interface LazyModule<T> {
  loaded: () => T | null;
  load: () => Promise<T>;
}

export function lazyModule<T>(fetch: () => Promise<T>): LazyModule<T> {
  let value: T | null = null;
  let loading: Promise<T> | null = null;
  return {
    loaded: () => value,
    load: () =>
      (loading ??= fetch().then(
        (module) => (value = module),
        (error: unknown) => {
          loading = null;
          throw error;
        },
      )),
  };
}
