// Boot: the usage tracker, `load`, the main component, and in smoke-test mode the smoke
// driver, whose verdict goes to `smoke_finish`. This first script is small: it asks for `load`
// at once, and the main component's module (start.tsx and all it brings) is fetched and
// compiled while the native side answers.
import { render } from 'preact';
import { invoke } from './bridge';
import { FAILURE_TEXT, type BootRecord } from './boot';
import { usageReason } from './shell/errors';
import { createUsageTracker, registerUsageListeners } from './shell/usage';
import { installAppIcon } from './theme/brand';
import { paceEndlessAnimations } from './theme/scene/pacer';
import './theme/theme.css';

async function boot(root: HTMLElement): Promise<void> {
  const tracker = createUsageTracker({ platform: 'desktop', send: (batch) => invoke('report_usage', { batch }) });
  registerUsageListeners(tracker, window, document);
  try {
    tracker.track('workspace_open');
    const loading = invoke('load');
    const starting = import('./start');
    // Whichever fails first is the one reported; the other one's failure is not left unheard.
    starting.catch(() => {});
    const record = (await loading) as BootRecord;
    const { start } = await starting;
    await start(record, tracker, root);
  } catch (error) {
    tracker.track('workspace_failure', undefined, usageReason(error));
    render(null, root);
    root.textContent = FAILURE_TEXT;
  }
}

installAppIcon();
// The shell says so when the window is painted in software.
if (new URLSearchParams(location.search).get('paint') === 'software') paceEndlessAnimations({ document, window });
const root = document.getElementById('app');
if (root) void boot(root);
