// Step 2, the first launch: English by default, the sign-in panel behind the sync button, and
// the update dialog's automatic and manual checks.
import { invoke } from '../../bridge';
import type { BuildInfo } from '../../updates/updater';
import { check, click, closePanel, find, text, wait, watch } from '../checks';
import type { Step } from './context';

const PROVIDERS = [
  ['apple', 'Apple', 'Continue with Apple'],
  ['google', 'Google', 'Continue with Google'],
] as const;

export const firstLaunch: Step = async ({ root }) => {
  check(document.documentElement.lang === 'en', 'First launch must default to English');

  await click('aside button.sync', root);
  const panel = find<HTMLDialogElement>('dialog.panel[data-kind="phone"]', root);
  for (const [key, name, label] of PROVIDERS) {
    const button = panel.querySelector<HTMLButtonElement>(`button.provider.${key}`);
    check(panel.open && button && !button.disabled && text(button) === label, `Missing ${name} login`);
  }
  find('input[type="email"]', panel);
  await closePanel(panel);

  const build = (await invoke('app_version')) as BuildInfo;
  await click('aside button.updates', root);
  const dialog = find<HTMLDialogElement>('dialog.update-dialog', root);
  const current = () => dialog.querySelector('.update-status .success') !== null;
  const idle = () => dialog.querySelector<HTMLButtonElement>('button.verify')?.disabled === false;
  await wait(() => current() && idle(), 'Update check did not complete');
  const line = text(dialog.querySelector('.update-build small'));
  check(line.includes(build.version) && line.includes(`Version code ${build.versionCode}`), 'Wrong update version');
  // The dialog already shows the up-to-date state: the click's own check must be seen going
  // through "checking" (the button disabled) before that state counts again.
  const checking = watch(dialog, () => dialog.querySelector<HTMLButtonElement>('button.verify')?.disabled === true);
  try {
    await click('button.verify', dialog);
    await wait(() => checking.seen() && current() && idle(), 'Manual update check failed');
  } finally {
    checking.stop();
  }
  await click('button.close', dialog);
  await wait(() => !root.contains(dialog), 'Update panel did not close');
};
