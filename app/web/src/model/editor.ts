// Record writes of the editors and settings: the item editor's save and delete, toggling
// completion, the reference time zone and the interface language. Each runs inside a commit
// and re-checks what the editor saw when it opened, raising `stale` when the record changed.

import { fail } from './errors';
import { newId, SETTINGS_ID } from './ids';
import { isEventOrTodo, upgradeItem, type Group, type Item, type Recurrence, type Subtask } from './records';
import { withWhen } from './rows';
import { utcMidnight } from './time';
import { entryOf, referenceZone, settingsOf, stageEdit, type Workspace } from './workspace';
import { checkZone, fromLocalText } from './zones';

export interface ItemForm {
  id: string; // empty for a new item
  snapshot: string; // the stored record's JSON text when the editor opened; empty for a new item
  title: string;
  group: Group;
  isTask: boolean;
  done: boolean;
  allDay: boolean;
  date: string; // YYYY-MM-DD when all day, else YYYY-MM-DDTHH:MM, or empty
  recurrence: Recurrence;
  listId: number | null;
  remindersOn: boolean;
  remindersText: string;
  subtasks: Subtask[];
}

function checkSnapshot(workspace: Workspace, id: string, snapshot: string): void {
  if (JSON.stringify(entryOf(workspace, id)?.value) !== snapshot) fail('stale');
}

// Minutes before the item: null when off, [] (silenced) for a blank text, else the pieces
// between commas read as numbers. An empty piece reads as NaN rather than Number's 0, so
// "10,,60" fails validation instead of adding a reminder at the start.
export function readReminders(on: boolean, text: string): number[] | null {
  if (!on) return null;
  if (text.trim() === '') return [];
  return text.split(',').map((piece) => {
    const trimmed = piece.trim();
    return trimmed === '' ? NaN : Number(trimmed);
  });
}

// Saves the editor's fields; returns false (nothing to save) for a blank title.
export function saveItem(workspace: Workspace, form: ItemForm, now: number = Date.now()): boolean {
  const title = form.title.trim();
  if (title === '') return false;
  const editing = form.id !== '';
  if (editing) checkSnapshot(workspace, form.id, form.snapshot);
  const stored = editing ? entryOf(workspace, form.id)?.value : null;
  const old = isEventOrTodo(stored) ? upgradeItem(stored) : null;
  const zone = referenceZone(workspace);

  const day = form.allDay && form.date !== '' ? form.date.slice(0, 10) : null;
  let at: number | null = null;
  if (day !== null) at = utcMidnight(day);
  else if (form.date !== '') {
    at = old?.hasTime && withWhen(old, zone).when === form.date ? old.at : fromLocalText(form.date, zone);
  }

  const record: Item = {
    kind: form.isTask ? 'todo' : 'event',
    title,
    at,
    hasTime: at !== null && day === null,
    day,
    done: form.done,
    group: form.group,
    recurrence: form.recurrence,
    createdAt: old?.createdAt ?? now,
    reminders: readReminders(form.remindersOn, form.remindersText),
    subtasks: form.isTask ? form.subtasks : [],
    manualOrder: old?.manualOrder ?? null,
    calendarOrder: old?.calendarOrder ?? null,
    listId: form.isTask ? form.listId : null,
  };
  stageEdit(workspace, editing ? form.id : newId(), record);
  return true;
}

// Deletes the edited record; returns false for an editor that held no stored record.
export function deleteItem(workspace: Workspace, id: string, snapshot: string): boolean {
  if (id === '') return false;
  checkSnapshot(workspace, id, snapshot);
  stageEdit(workspace, id, null);
  return true;
}

export function toggleDone(workspace: Workspace, id: string): boolean {
  const value = entryOf(workspace, id)?.value;
  if (!isEventOrTodo(value)) fail('stale');
  const item = upgradeItem(value);
  stageEdit(workspace, id, { ...item, done: !item.done });
  return true;
}

// An empty name clears the zone (the device's zone applies); an unknown one raises the
// platform's RangeError before anything is staged.
export function setTimeZone(workspace: Workspace, name: string): boolean {
  const zone = name.trim();
  if (zone !== '') checkZone(zone);
  stageEdit(workspace, SETTINGS_ID, { ...settingsOf(workspace), timeZone: zone });
  return true;
}

// The interface language code; empty text follows the system language.
export function setLanguage(workspace: Workspace, code: string): boolean {
  stageEdit(workspace, SETTINGS_ID, { ...settingsOf(workspace), uiLanguage: code });
  return true;
}
