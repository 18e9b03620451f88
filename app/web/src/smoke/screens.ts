// The page's places that several steps use: the tabs, today as the board reckons it, the note
// dialog and the plans dialog.
import { referenceZone, type Workspace } from '../model';
import { zonedNow } from '../shell/wall-time';
import { noonOf } from '../views/dates';
import { all, click, fail, find, text, wait } from './checks';
import { loadStored } from './store';

export const CALENDAR_TAB = 0;
export const TASKS_TAB = 1;
export const NOTES_TAB = 2;

export async function showTab(root: ParentNode, index: number): Promise<void> {
  await click(find(`aside nav button:nth-of-type(${index + 1})`, root));
}

// Today in the reference zone of the stored workspace, as the board reckons it.
export async function zonedToday(): Promise<Date> {
  const stored = await loadStored();
  const zone = stored.data ? referenceZone(stored.data as Workspace) : '';
  return noonOf(zonedNow(Date.now(), zone));
}

export const plansDialog = (root: ParentNode) => root.querySelector<HTMLDialogElement>('dialog.plans');

export const notePanel = (root: ParentNode) => find<HTMLDialogElement>('dialog.panel[data-kind="note"]', root);

// The note panel once a click has opened it: the first opening waits for the dialog's module.
export async function openedNotePanel(root: ParentNode, message: string): Promise<HTMLDialogElement> {
  const shown = () => root.querySelector<HTMLDialogElement>('dialog.panel[data-kind="note"][open]');
  await wait(shown, message);
  return shown()!;
}

// Opens the stored note with this title from the notes screen.
export async function openNote(root: ParentNode, title: string, message: string): Promise<HTMLDialogElement> {
  const row = all('.note-row', root).find((button) => text(button) === title);
  if (!row) fail(message);
  await click(row);
  const panel = await openedNotePanel(root, message);
  await wait(() => panel.open && panel.querySelector('.note-dialog'), message);
  return panel;
}

// Saves the open note once its Save button allows it; the dialog must close.
export async function saveNote(panel: HTMLDialogElement, message: string): Promise<void> {
  const save = panel.querySelector<HTMLButtonElement>('.note-dialog button.primary.save');
  await wait(() => save && !save.disabled, message);
  await click(save!);
  await wait(() => !panel.open, message);
}
