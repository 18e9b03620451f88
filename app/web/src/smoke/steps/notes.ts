// Step 5, notes in the local profile: a new note's focus and blank state, a file dropped by a
// guest, a cancelled draft, a note saved from its body alone and edited, select-all, bold text
// in the rich editor kept through a save, and the PDF e-mail asking to sign in.
import { translate } from '../../i18n';
import { buttonNamed, check, click, closePanel, dropOn, fail, find, outsideDrag, text, type, wait } from '../checks';
import { loadStored, storedNotes } from '../store';
import { NOTES_TAB, openedNotePanel, openNote, saveNote, showTab } from '../screens';
import type { Step } from './context';

const TITLE = 'Trip ideas. December';
const BODY = `${TITLE}\nPack the warm boots`;
const EDITED = `${BODY}\nBook the night train`;

const t = (key: string) => translate('en', key);

const storedNote = async () => storedNotes((await loadStored()).data);

const hasBold = (node: unknown): boolean => {
  const n = node as { marks?: { type: string }[]; content?: unknown[] } | null;
  return !!n && ((n.marks ?? []).some((mark) => mark.type === 'bold') || (n.content ?? []).some(hasBold));
};

export const notes: Step = async ({ root }) => {
  await showTab(root, NOTES_TAB);
  await click('.notes-toolbar button.primary', root);
  const panel = await openedNotePanel(root, 'New note body did not receive focus');
  const area = () => panel.querySelector('textarea');
  await wait(() => area() && document.activeElement === area(), 'New note body did not receive focus');
  check(find<HTMLButtonElement>('.note-dialog button.primary.save', panel).disabled, 'Blank note allowed saving');

  await dropOn(area()!, outsideDrag([new File(['Guest draft'], 'guest.txt', { type: 'text/plain' })]));
  await wait(() => text(panel.querySelector('p.alert')) === t('Sign in to attach files.'), 'Guest file drop did not explain sign-in');
  check(area()?.value === '' && !panel.querySelector('.rich-note-editor'), 'Guest file drop changed the draft');
  await click(buttonNamed(panel, t('Cancel')) ?? fail('Canceled draft was saved'));
  await wait(() => !panel.open, 'Canceled draft was saved');
  const afterCancel = await loadStored();
  check(storedNotes(afterCancel.data).length === 0, 'Canceled draft was saved');
  check(afterCancel.owner === 'local', 'Expected the local notes profile');

  await click('.notes-toolbar button.primary', root);
  await type(find('textarea', panel), BODY);
  await saveNote(panel, 'Could not save a note with only a body');
  const [saved] = await storedNote();
  check(saved && saved.value.title === TITLE && saved.value.body === BODY, 'The stored note lost its title or body');

  await openNote(root, TITLE, 'Could not save the note edit');
  const body = find<HTMLTextAreaElement>('textarea', panel);
  body.focus();
  document.execCommand('selectAll');
  check(body.selectionStart === 0 && body.selectionEnd === body.value.length && body.value === BODY,
    'Select All did not cover the note body');
  await type(body, EDITED);
  await saveNote(panel, 'Could not save the note edit');
  const edited = await storedNote();
  check(edited.length === 1 && edited[0]!.id === saved!.id && edited[0]!.value.body === EDITED,
    'Editing did not update the existing note');

  await openNote(root, TITLE, 'Rich note editor is missing');
  const rich = buttonNamed(panel, t('Rich text and attachments'));
  if (!rich) fail('Rich note editor is missing');
  await click(rich);
  const editor = () => panel.querySelector<HTMLElement>('.rich-note-editor [contenteditable="true"]');
  await wait(editor, 'Rich note editor did not mount');
  await click(find(`.rich-tools button[aria-label="${t('Select note body')}"]`, panel));
  await click(find(`.rich-tools button[aria-label="${t('Bold')}"]`, panel));
  await wait(() => editor()?.querySelector('strong'), 'Formatting did not apply in the WebView');
  await saveNote(panel, 'Could not save the formatted note');
  const [formatted] = await storedNote();
  check(formatted && formatted.value.body === EDITED && hasBold(formatted.value.document?.doc),
    'Rich formatting lost the original note content');

  await openNote(root, TITLE, 'Saved formatting did not reopen');
  await wait(() => editor()?.querySelector('strong'), 'Saved formatting did not reopen');
  const pdf = buttonNamed(panel, t('Email PDF'));
  if (!pdf) fail('PDF email did not open sign-in in the local profile');
  await click(pdf);
  const account = find<HTMLDialogElement>('dialog.panel', root);
  await wait(
    () => account.open && account.dataset.kind === 'phone' && text(account.querySelector('p.alert')) === t('Sign in to email a PDF.'),
    'PDF email did not open sign-in in the local profile',
  );
  await closePanel(account);
};
