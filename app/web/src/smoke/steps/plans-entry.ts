// Step 6, the ways to the plans dialog while signed out: the plans link behind the sync button
// and behind the assistant's orb, the notes toolbar's plans button, and sign-in from the dialog.
import { check, click, closePanel, fail, find, text, wait } from '../checks';
import { NOTES_TAB, plansDialog, showTab } from '../screens';
import type { Step } from './context';

const STORES = ['App Store', 'Google Play'];

async function throughPanel(root: ParentNode, opener: string): Promise<void> {
  await click(find(opener, root));
  // The panel opens in an effect, which a busy machine may run after the click has settled.
  const link = () => {
    const panel = root.querySelector<HTMLDialogElement>('dialog.panel');
    return panel?.open ? panel.querySelector<HTMLButtonElement>('button[data-plans]') : null;
  };
  await wait(link, `Plans missing from ${opener}`);
  const panel = find<HTMLDialogElement>('dialog.panel', root);
  await click(link()!);
  await wait(() => plansDialog(root)?.open, `Plans missing from ${opener}`);
  const dialog = plansDialog(root)!;
  check(STORES.every((name) => text(dialog).includes(name)), 'Missing mobile stores');
  await closePanel(dialog, 'Plans did not close');
  await closePanel(panel);
}

export const plansEntries: Step = async ({ root }) => {
  await throughPanel(root, 'aside button.sync');
  await throughPanel(root, 'button.voice-orb');

  await showTab(root, NOTES_TAB);
  const guestPlans = root.querySelector<HTMLButtonElement>('.notes-toolbar button[data-plans]');
  if (!guestPlans) fail('Guest notes plans did not open');
  await click(guestPlans);
  await wait(() => plansDialog(root)?.open, 'Guest notes plans did not open');
  const signIn = plansDialog(root)!.querySelector<HTMLButtonElement>('.mobile button.primary');
  if (!signIn) fail('Could not sign in from plans');
  await click(signIn);
  const panel = find<HTMLDialogElement>('dialog.panel', root);
  await wait(
    () => !plansDialog(root) && panel.open && panel.dataset.kind === 'phone' && panel.querySelector('input[type="email"]'),
    'Could not sign in from plans',
  );
  await closePanel(panel);
};
