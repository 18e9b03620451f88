// Step 8, on a second instance signed in as "smoke" with a stand-in for the native side: the
// planner export by e-mail and its retry, the low-balance warning and the plans dialog, the
// assistant out of tokens and then on a paid plan, the note PDF behind its subscription, and
// a recorded clip transcribed into the note.
import { translate } from '../../i18n';
import {
  billingBoot,
  billingService,
  EXPORT_RECIPIENT,
  freeWallet,
  NOTE_TITLE,
  paidWallet,
  TASK_TITLE,
} from '../fixtures/billing';
import { buttonNamed, check, checkUsage, choose, click, closePanel, fail, find, text, type, wait } from '../checks';
import { withInstance } from '../instance';
import { settled } from '../../shell/settled';
import type { Step } from './context';
import { NOTES_TAB, notePanel, openNote, plansDialog, showTab } from '../screens';

const t = (key: string) => translate('en', key);
const DRAFT = 'Plan a design review';
const UNSAVED = 'Saved note\nOnly on this screen';

const pressed = (root: ParentNode, selector: string) =>
  text(root.querySelector(`${selector} button[aria-pressed="true"]`));

async function sendExport(root: ParentNode, format: string): Promise<HTMLDialogElement> {
  const panel = find<HTMLDialogElement>('dialog.panel', root);
  await click(find('button[data-planner-export-open]', panel));
  const form = find<HTMLFormElement>('form[data-planner-export]', panel);
  await choose(find<HTMLSelectElement>('select', form), format);
  await type(find<HTMLInputElement>('input[type="email"]', form), EXPORT_RECIPIENT);
  form.requestSubmit();
  await settled();
  return panel;
}

const exportStatus = (root: ParentNode) => text(root.querySelector('.export-status'));

export const billing: Step = async () => {
  const now = Date.now();
  const service = billingService(freeWallet());
  const pdfSent = () => service.counts.pdf;
  await withInstance('billing', billingBoot(now), service.invoke, async (root, recorded) => {
    await settled();
    check(!plansDialog(root), 'Calendar interrupted');

    // The export: the first attempt fails, the retry repeats it, a JSON export is a new one.
    await click('aside button.sync', root);
    const panel = await sendExport(root, 'csv');
    await wait(() => exportStatus(panel).includes('Could not send the export.'), 'Export error was not shown');
    find<HTMLFormElement>('form[data-planner-export]', panel).requestSubmit();
    await wait(() => exportStatus(panel) === t('Export emailed.'), 'CSV export did not finish');
    await sendExport(root, 'json');
    await wait(() => exportStatus(panel) === t('Export emailed.') && service.exports.length === 3, 'JSON export did not finish');
    const [first, retry, json] = service.exports as Record<string, unknown>[];
    const holdsTask = JSON.stringify((json?.backup as { records?: unknown[] } | undefined)?.records ?? []).includes(TASK_TITLE);
    check(
      JSON.stringify(first) === JSON.stringify(retry) &&
        first?.format === 'csv' && first.recipient === EXPORT_RECIPIENT &&
        json?.format === 'json' && json.recipient === EXPORT_RECIPIENT &&
        typeof json.requestId === 'string' && json.requestId !== first.requestId && holdsTask,
      'Export lost its format, recipient, snapshot or retry key',
    );
    await closePanel(panel);

    // The assistant with 9,999 of 50,000 tokens left: the warning, once.
    await click('button.voice-orb', root);
    await wait(() => {
      const dialog = plansDialog(root);
      return dialog?.open && text(dialog.querySelector('.notice')).includes('Less than 20%') && dialog.querySelector('[data-tier]');
    }, 'Plan catalog did not load');
    const dialog = plansDialog(root)!;
    await click(find('[data-tier="Plus"]', dialog));
    const yearly = buttonNamed(dialog, t('Yearly'));
    if (yearly) await click(yearly);
    check(pressed(dialog, '.tiers').startsWith('Plus') && pressed(dialog, '.terms') === t('Yearly'), 'Lost tier');
    await closePanel(dialog, 'Plans did not dismiss');
    const assistant = find<HTMLDialogElement>('dialog.panel', root);
    await closePanel(assistant);
    await click('button.voice-orb', root);
    const tokensShown = () => text(assistant.querySelector('button[data-plans]')).includes('9,999');
    await wait(() => assistant.open && tokensShown(), 'Repeated warning');
    await type(find<HTMLTextAreaElement>('.assistant textarea', assistant), DRAFT);
    check(!plansDialog(root), 'Repeated warning');

    await click(find('button[data-ask]', assistant));
    await wait(() => text(plansDialog(root)?.querySelector('.notice')) === t('Not enough tokens.'), 'Missing the out-of-tokens notice');
    check(find<HTMLTextAreaElement>('.assistant textarea', assistant).value === DRAFT, 'Assistant lost the draft');

    service.wallet = paidWallet(now);
    await click(find('button[data-refresh-plans]', plansDialog(root)!));
    await wait(() => {
      const shown = plansDialog(root);
      return shown && text(shown).includes('249,980 tokens left') && !text(shown).includes('Google Play') &&
        pressed(shown, '.terms') === t('Yearly');
    }, 'Wrong billing store or period');
    await closePanel(plansDialog(root)!, 'Plans did not dismiss');
    await click(find('button[data-ask]', assistant));
    await wait(() => text(assistant.querySelector('button[data-plans]')).includes('249,968'), 'Assistant balance did not update');
    await closePanel(assistant);

    // The note's PDF: refused without a subscription, sent on a paid plan with no tokens left.
    service.wallet = freeWallet();
    await showTab(root, NOTES_TAB);
    const note = await openNote(root, NOTE_TITLE, 'PDF gate lost note or sent it');
    await type(find<HTMLTextAreaElement>('textarea', note), UNSAVED);
    const pdf = () => buttonNamed(note, t('Email PDF'));
    if (!pdf()) fail('PDF gate lost note or sent it');
    await click(pdf()!);
    await wait(() => text(plansDialog(root)?.querySelector('.notice')) === t('Emailing a PDF requires a subscription.'),
      'PDF gate lost note or sent it');
    check(pdfSent() === 0 && note.open && find<HTMLTextAreaElement>('textarea', note).value === UNSAVED,
      'PDF gate lost note or sent it');
    service.wallet = { ...paidWallet(now), remaining: 0 };
    await closePanel(plansDialog(root)!, 'Plans did not dismiss');
    await click(pdf() ?? fail('Paid PDF rejected with zero tokens'));
    await wait(() => pdfSent() === 1, 'Paid PDF rejected with zero tokens');
    await settled();
    check(pdfSent() === 1, 'Paid PDF rejected with zero tokens');

    // Dictation into the open note with the paid wallet.
    service.wallet = paidWallet(now);
    await click(find('button[data-record-button]', note));
    await wait(() => note.querySelector('button[data-send-clip]'), 'Recorded clip did not reach the note');
    await click(find('button[data-send-clip]', note));
    await wait(() => find<HTMLTextAreaElement>('textarea', note).value === `${UNSAVED}\nTranscript`,
      'Recorded clip did not reach the note');
    await closePanel(notePanel(root));

    checkUsage(recorded, [
      ['assistant_failure', undefined, 'insufficient_tokens'],
      ['assistant_success'],
      ['record_success'],
      ['transcribe_success'],
    ]);
  });
};
