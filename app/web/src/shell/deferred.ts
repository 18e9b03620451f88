// A screen kept out of the page's scripts until it is first shown: its module (with the
// libraries only it uses) is fetched and compiled then, so a window that never shows it never
// holds it. Until it is there the screen renders nothing; `whenReady` runs a step at once
// when the module is in and otherwise once it has come (or failed to: the screen then tries
// again when it is shown).
import { h, type ComponentType, type FunctionComponent } from 'preact';
import { useEffect, useState } from 'preact/hooks';

export interface DeferredScreen<P> {
  Screen: FunctionComponent<P>;
  ready: () => boolean;
  load: () => Promise<void>;
  whenReady: (step: () => void) => void;
}

export function deferredScreen<P extends object>(load: () => Promise<ComponentType<P>>): DeferredScreen<P> {
  let component: ComponentType<P> | null = null;
  let loading: Promise<void> | null = null;
  const start = () =>
    (loading ??= load().then(
      (loaded) => {
        component = loaded;
      },
      (error: unknown) => {
        // A later use tries again.
        loading = null;
        throw error;
      },
    ));

  function Screen(props: P) {
    const [, setLoaded] = useState(component !== null);
    useEffect(() => {
      if (!component) start().then(() => setLoaded(true), () => {});
    }, []);
    return component ? h(component, props) : null;
  }

  return {
    Screen,
    ready: () => component !== null,
    load: start,
    whenReady: (step) => {
      if (component) step();
      else void start().then(step, step);
    },
  };
}
