// A screen kept out of the page's scripts until it is first shown: its module (with the
// libraries only it uses) is fetched and compiled then, so a window that never shows it never
// holds it. Until it is there the screen renders nothing; `whenReady` runs a step at once
// when the module is in and otherwise once it has come (or failed to: the screen then tries
// again when it is shown).
import { h, type ComponentType, type FunctionComponent } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { lazyModule } from '../lazy-module';

export interface DeferredScreen<P> {
  Screen: FunctionComponent<P>;
  whenReady: (step: () => void) => void;
}

export function deferredScreen<P extends object>(load: () => Promise<ComponentType<P>>): DeferredScreen<P> {
  const module = lazyModule(load);

  function Screen(props: P) {
    const [, setLoaded] = useState(module.loaded() !== null);
    useEffect(() => {
      if (!module.loaded()) module.load().then(() => setLoaded(true), () => {});
    }, []);
    const component = module.loaded();
    return component ? h(component, props) : null;
  }

  return {
    Screen,
    whenReady: (step) => {
      if (module.loaded()) step();
      else void module.load().then(() => step(), step);
    },
  };
}
