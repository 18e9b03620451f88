import { render } from 'preact';
import { invoke } from './bridge';
import { FAILURE_TEXT, type BootRecord } from './boot';
import { App } from './App';
import { installAppIcon } from './theme/brand';
import './theme/theme.css';

async function boot(root: HTMLElement): Promise<void> {
  const record = (await invoke('load')) as BootRecord;
  render(<App boot={record} />, root);
  await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  if (record.smoke) {
    let verdict: string | null;
    try {
      const { smoke } = await import('./smoke');
      verdict = await smoke(invoke);
    } catch (error) {
      verdict = String(error);
    }
    await invoke('smoke_finish', { passed: verdict === null, failure: verdict });
  }
}

installAppIcon();
const root = document.getElementById('app');
if (root) {
  boot(root).catch(() => {
    root.textContent = FAILURE_TEXT;
  });
}
