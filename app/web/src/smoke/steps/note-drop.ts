// Step 10, files dropped on a plain note and stored through the real `save`: text drags pass,
// file drags are highlighted until they leave, a drop turns the note rich and waits while the
// files are prepared, a second drop joins it, a bad and an oversized file are explained, and
// the saved note keeps its text, the file order and every byte.
import { translate } from '../../i18n';
import { attachmentInventory, type Note, type Workspace } from '../../model';
import { fromBase64 } from '../../codecs/base64';
import { DROP_ACTIVE } from '../../notes/drop-zone';
import { all, buttonNamed, check, click, dropOn, fail, find, hover, leave, outsideDrag, text, wait } from '../checks';
import {
  firstDrop,
  MEETING_BODY,
  MEETING_TITLE,
  noteDropBoot,
  noteDropService,
  oversizedDrop,
  secondDrop,
  type DroppedFile,
} from '../fixtures/note-drop';
import { withInstance } from '../instance';
import { loadStored, storedNotes } from '../store';
import type { Step } from './context';
import { NOTES_TAB, notePanel, openNote, saveNote, showTab } from '../screens';

const t = (key: string, params?: Record<string, string | number>) => translate('en', key, params);
const sameBytes = (a: Uint8Array, b: Uint8Array) => a.length === b.length && a.every((byte, n) => byte === b[n]);

export const noteDrop: Step = async () => {
  const real = await loadStored();
  check(real.smoke && real.owner === 'local', 'Expected the disposable note drop profile');
  const service = noteDropService(real.owner);
  await withInstance('note drop', noteDropBoot(real.version, Date.now()), service.invoke, async (root) => {
    try {
      await showTab(root, NOTES_TAB);
      const panel = await openNote(root, MEETING_TITLE, 'Existing plain note lost its body');
      const area = find<HTMLTextAreaElement>('textarea', panel);
      check(area.value === MEETING_BODY, 'Existing plain note lost its body');

      check(!(await hover(area, outsideDrag([], 'Quoted text'))) && !area.classList.contains(DROP_ACTIVE),
        'Note file drop intercepted text');
      const first = firstDrop();
      const files = outsideDrag(first.map((d) => d.file));
      check((await hover(area, files)) && area.classList.contains(DROP_ACTIVE), 'Plain note did not accept a file drag');
      await leave(area, files, find('header', panel));
      check(!area.classList.contains(DROP_ACTIVE), 'Canceled drag left a highlight');

      check(await dropOn(area, files), 'Files fell through to the WebView');
      const editor = () => panel.querySelector<HTMLElement>('.rich-note-editor [contenteditable="true"]');
      await wait(editor, 'Plain note did not start staging the drop');
      const save = () => panel.querySelector<HTMLButtonElement>('.note-dialog button.primary.save');
      const status = () => all('.rich-status', panel).map(text).join(' ');
      await wait(() => service.holding && save()?.disabled && status().includes(t('Preparing attachment…')),
        'Plain note drop did not enter the preparing state');
      const second = secondDrop();
      check(await dropOn(editor()!, outsideDrag(second.map((d) => d.file))), 'Rich note rejected a second file drop');

      service.release();
      const assets = () => all('.note-asset', panel);
      await wait(() => assets().length === 3 && save()?.disabled === false, 'Dropped attachments did not all become ready');
      await wait(() => all('.note-asset img', panel).length === 1, 'An invalid file hid the error or was displayed as a photo');
      const photo = find<HTMLImageElement>('.note-asset img', panel);
      check(status().includes(t('This file is empty.')) && photo.alt === '사진.png',
        'An invalid file hid the error or was displayed as a photo');

      await dropOn(editor()!, outsideDrag(oversizedDrop().map((d) => d.file)));
      await wait(() => status().includes(t('Choose a file up to {fileLimit} MiB.', { fileLimit: 8 })),
        'Oversized drop did not use the attachment limit');

      const remove = buttonNamed(panel, t('Delete')) ?? fail('Canceling delete did not restore the editor');
      await click(remove);
      await click(buttonNamed(find('.confirm', panel), t('Cancel')) ?? fail('Canceling delete did not restore the editor'));
      await wait(() => editor() && assets().length === 3, 'Canceling delete did not restore the editor');
      await saveNote(notePanel(root), 'Could not save the dropped attachments');

      const stored = await loadStored();
      const note = storedNotes(stored.data).find(({ value }) => value.title === MEETING_TITLE)?.value as Note | undefined;
      const order: DroppedFile[] = [first[0]!, first[2]!, second[0]!];
      check(
        note?.body === [MEETING_BODY, ...order.map((d) => d.file.name)].join('\n'),
        'Attachment drop changed the note text, title or file order',
      );
      const kept = (stored.data as Workspace).assets ?? {};
      const inventory = note.document ? attachmentInventory(note.document) : [];
      check(
        inventory.length === order.length &&
          inventory.every(({ id }, n) => kept[id] && sameBytes(fromBase64(kept[id]!.data), order[n]!.bytes)),
        'SQLite did not retain the original bytes of each attachment',
      );

      await openNote(root, MEETING_TITLE, 'Saved attachments did not reopen');
      await wait(() => all('.note-asset', notePanel(root)).length === 3, 'Saved attachments did not reopen');
    } finally {
      service.release();
    }
  });
};
