// A screen kept out of the page's scripts until it is first shown: its module (with the
// libraries only it uses) is fetched and compiled then, so a window that never shows it never
// holds it. Until it is there the screen renders nothing; `whenReady` runs a step at once
// when the module is in and otherwise once it has come (or failed to: the screen then tries
// again when it is shown). A screen whose module failed to come calls its `unavailable`, so a
// caller that keeps it shown (the plans dialog, while its reason is set) can let it go and the
// next showing fetch the module again.
import { h, type ComponentType, type FunctionComponent } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { lazyModule } from '../lazy-module';

export type DeferredProps<P> = P & { unavailable?: () => void };

export interface DeferredScreen<P> {
  Screen: FunctionComponent<DeferredProps<P>>;
  whenReady: (step: () => void) => void;
}

export function deferredScreen<P extends object>(load: () => Promise<ComponentType<P>>): DeferredScreen<P> {
  const module = lazyModule(load);

  function Screen({ unavailable, ...props }: DeferredProps<P>) {
    const [, setLoaded] = useState(module.loaded() !== null);
    const unavailableRef = useRef(unavailable);
    unavailableRef.current = unavailable;
    useEffect(() => {
      let shown = true;
      if (!module.loaded()) {
        module.load().then(
          () => setLoaded(true),
          () => {
            if (shown) unavailableRef.current?.();
          },
        );
      }
      return () => {
        shown = false;
      };
    }, []);
    const component = module.loaded();
    return component ? h(component, props as P) : null;
  }

  return {
    Screen,
    whenReady: (step) => {
      if (module.loaded()) step();
      else void module.load().then(() => step(), step);
    },
  };
}
