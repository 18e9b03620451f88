// An extra instance of the main component, mounted into an element of its own with the boot
// record, recorder and bridge a step gives it; it is unmounted and its element removed when
// the step's body ends, however it ends. The element covers the window, so the instance is
// laid out and seen as the main one is, with the main one waiting beneath it.
import { h, render } from 'preact';
import type { BootRecord, RecordedEvent } from '../boot';
import type { Invoke } from '../bridge';
import { App } from '../shell/App';
import { settled } from '../shell/settled';

export async function withInstance(
  name: string,
  boot: BootRecord,
  invoke: Invoke,
  body: (root: HTMLElement, recorded: RecordedEvent[]) => Promise<void>,
): Promise<void> {
  const host = document.createElement('div');
  host.className = 'smoke-instance';
  host.dataset.instance = name;
  Object.assign(host.style, { position: 'fixed', inset: '0', zIndex: '1', overflow: 'hidden', background: 'var(--floor)' });
  document.body.append(host);
  const recorded: RecordedEvent[] = [];
  // The main instance waits unseen beneath, so the window paints one planner, not two.
  const main = document.getElementById('app');
  const shown = main?.style.visibility ?? '';
  if (main) main.style.visibility = 'hidden';
  try {
    render(h(App, { boot, invoke, track: (...args: unknown[]) => void recorded.push(args as RecordedEvent) }), host);
    await settled();
    await body(host, recorded);
  } finally {
    render(null, host);
    host.remove();
    if (main) main.style.visibility = shown;
    await settled();
  }
}
