// Step 7, the language menu: Korean (or English when Korean is shown) reaches the document, the
// settings record and the notes toolbar; in Japanese a new note, its rich editor, an empty file
// and the saved note all speak Japanese. The step ends on the language it chose first.
import { translate } from '../../i18n';
import { SETTINGS_ID, type Settings } from '../../model';
import { buttonNamed, check, choose, click, dropOn, fail, find, outsideDrag, text, type, wait } from '../checks';
import { loadStored, storedRecords } from '../store';
import type { Step } from './context';
import { NOTES_TAB, openedNotePanel, openNote, saveNote, showTab } from '../screens';

const JAPANESE_NOTE = '日本語のメモ';

// The text in Japanese, which must not be the English one.
const japanese = (key: string) => translate('ja', key);
const isJapanese = (shown: string | null | undefined, key: string) => shown === japanese(key) && shown !== key;

const EDITOR_LABELS = ['Note formatting', 'Photo', 'File', 'Bold'];

async function chooseLanguage(root: ParentNode, code: string): Promise<void> {
  await choose(find<HTMLSelectElement>('aside label.language select', root), code);
}

export const language: Step = async ({ root }) => {
  const first = document.documentElement.lang === 'ko' ? 'en' : 'ko';
  await showTab(root, NOTES_TAB);
  try {
    await chooseLanguage(root, first);
    await wait(() => document.documentElement.lang === first, 'Language selection did not change the app');
    const settings = storedRecords((await loadStored()).data).find(({ id }) => id === SETTINGS_ID)?.value as Settings | undefined;
    check(settings?.uiLanguage === first, 'Language not persisted in settings');
    await wait(() => text(root.querySelector('.notes-toolbar button.primary')) === translate(first, 'New Note'),
      'New Note did not follow the selected language');

    await chooseLanguage(root, 'ja');
    await wait(() => document.documentElement.lang === 'ja', 'Language selection did not change the app');
    await click('.notes-toolbar button.primary', root);
    const panel = await openedNotePanel(root, 'Japanese new note did not open');
    await wait(() => panel.open && panel.querySelector('.note-dialog textarea'), 'Japanese new note did not open');
    check(
      isJapanese(text(panel.querySelector('button.rich-switch')), 'Rich text and attachments') &&
        isJapanese(text(panel.querySelector('label.import-note')), 'Import note'),
      'Japanese note actions remained in English',
    );
    await type(find('textarea', panel), JAPANESE_NOTE);
    await click(find('button.rich-switch', panel));
    const editor = () => panel.querySelector('.rich-note-editor [contenteditable="true"]');
    await wait(editor, 'Japanese note editor did not mount');
    const toolbar = panel.querySelector('.rich-tools');
    const labels = [toolbar?.getAttribute('aria-label'), ...Array.from(toolbar?.querySelectorAll('button') ?? [], (b) => b.getAttribute('aria-label'))];
    for (const key of EDITOR_LABELS) {
      if (!labels.some((label) => isJapanese(label, key))) fail(`Missing Japanese editor label ${key}`);
    }
    await dropOn(editor()!, outsideDrag([new File([], 'empty.txt', { type: 'text/plain' })]));
    await wait(() => Array.from(panel.querySelectorAll('.rich-status')).some((line) => isJapanese(text(line), 'This file is empty.')),
      'Empty attachment error remained in English');
    await saveNote(panel, 'Japanese saved note did not open');
    await openNote(root, JAPANESE_NOTE, 'Japanese saved note did not open');
    check(buttonNamed(panel, japanese('Download note')), 'Note download remained in English');
  } finally {
    const open = root.querySelector<HTMLDialogElement>('dialog.panel');
    if (open?.open) open.close();
    await chooseLanguage(root, first);
  }
};
