// Boot: the usage tracker, `load`, the main component, and in smoke-test mode the smoke
// driver, whose verdict goes to `smoke_finish`.
import { render } from 'preact';
import { invoke } from './bridge';
import { FAILURE_TEXT, type BootRecord } from './boot';
import { App } from './shell/App';
import { usageReason } from './shell/errors';
import type { Track } from './shell/services';
import { createUsageTracker, registerUsageListeners } from './shell/usage';
import type { RecordedEvent } from './smoke';
import { installAppIcon } from './theme/brand';
import './theme/theme.css';

const settled = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

async function boot(root: HTMLElement): Promise<void> {
  const tracker = createUsageTracker({ platform: 'desktop', send: (batch) => invoke('report_usage', { batch }) });
  registerUsageListeners(tracker, window, document);
  try {
    tracker.track('workspace_open');
    const record = (await invoke('load')) as BootRecord;
    const recorded: RecordedEvent[] = [];
    // In smoke-test mode screens record into a list for the driver, keeping the call's shape.
    const track: Track = record.smoke
      ? (...args: unknown[]) => void recorded.push(args as RecordedEvent)
      : (event, target, reason) => tracker.track(event, target, reason);
    render(<App boot={record} track={track} />, root);
    await settled();
    tracker.track('workspace_ready');
    if (record.smoke) {
      let verdict: string | null;
      try {
        const { smoke } = await import('./smoke');
        verdict = await smoke(recorded);
      } catch (error) {
        verdict = String(error);
      }
      await invoke('smoke_finish', { passed: verdict === null, failure: verdict });
    }
  } catch (error) {
    tracker.track('workspace_failure', undefined, usageReason(error));
    render(null, root);
    root.textContent = FAILURE_TEXT;
  }
}

installAppIcon();
const root = document.getElementById('app');
if (root) void boot(root);
