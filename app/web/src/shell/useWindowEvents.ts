// The page's clock and its window-wide events: the clock ticks every 30 s and each tick is a
// wake, as are coming online and regaining focus; a dropped file or link never makes the web
// view navigate away from the planner. `start` runs once the listeners are in place.
// Mount only: the handlers read the current state through refs.
import { useEffect, useState } from 'preact/hooks';

const TICK_MS = 30_000;

export function useWindowEvents({ start, wake }: { start: () => void; wake: () => void }): number {
  const [now, setNow] = useState(() => Date.now());

  useEffect(() => {
    const timer = setInterval(() => {
      setNow(Date.now());
      wake();
    }, TICK_MS);
    const onDrop = (event: DragEvent) => {
      const target = event.target as HTMLInputElement | null;
      if (event.defaultPrevented || (target?.tagName === 'INPUT' && target.type === 'file')) return;
      const types = Array.from(event.dataTransfer?.types ?? []);
      if (types.includes('Files') || types.includes('text/uri-list')) event.preventDefault();
    };
    window.addEventListener('online', wake);
    window.addEventListener('focus', wake);
    window.addEventListener('drop', onDrop);
    window.addEventListener('dragover', onDrop);
    start();
    return () => {
      clearInterval(timer);
      window.removeEventListener('online', wake);
      window.removeEventListener('focus', wake);
      window.removeEventListener('drop', onDrop);
      window.removeEventListener('dragover', onDrop);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  return now;
}
