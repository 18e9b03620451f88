// A value outside component state, for fields typed into a dialog: a change re-renders only
// the components that subscribe to it (and only when what they select of it changed), not
// the page behind the dialog. Handlers read the current value at once, before any render.
import { useLayoutEffect, useReducer, useRef } from 'preact/hooks';

export interface ValueStore<T> {
  readonly current: T;
  set(next: T | ((current: T) => T)): void;
  subscribe(listener: () => void): () => void;
}

export function createValueStore<T>(initial: T): ValueStore<T> {
  let value = initial;
  const listeners = new Set<() => void>();
  return {
    get current() {
      return value;
    },
    set(next) {
      const updated = typeof next === 'function' ? (next as (current: T) => T)(value) : next;
      if (Object.is(updated, value)) return;
      value = updated;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

// What `select` takes of the store's value, kept current: the component renders again when
// the selected part changes.
export function useStoreValue<T, S = T>(store: ValueStore<T>, select: (value: T) => S = (value) => value as unknown as S): S {
  const [, rerender] = useReducer((n: number) => n + 1, 0);
  const selected = select(store.current);
  const last = useRef(selected);
  last.current = selected;
  const selectRef = useRef(select);
  selectRef.current = select;
  useLayoutEffect(() => {
    const check = () => {
      if (!Object.is(selectRef.current(store.current), last.current)) rerender(0);
    };
    check();
    return store.subscribe(check);
  }, [store]);
  return selected;
}
