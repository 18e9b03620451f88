// Rows for the views. Views never read `at`: they read the upgraded item with `when`, its wall
// time in the reference zone. Rows are made again from the workspace after every change.

import { isEventOrTodo, upgradeItem, type Item, type LegacyItem, type Note } from './records';
import { isTimeValue } from './time';
import { referenceZone, type Workspace } from './workspace';
import { toLocalText } from './zones';

export type ViewItem = Omit<Item, 'at'> & { when: string | null };

export interface ItemRow {
  id: string;
  item: ViewItem;
}

export interface NoteRow {
  id: string;
  value: Note;
}

// `when` takes the place of `at`. A stored `at` that is no time value (an old record never
// checked again) shows as undated instead of stopping every view.
export function withWhen(item: Item | LegacyItem, zone: string): ViewItem {
  const upgraded = upgradeItem(item);
  let when: string | null;
  if (!upgraded.hasTime && typeof upgraded.day === 'string') when = `${upgraded.day}T00:00`;
  else if (isTimeValue(upgraded.at)) when = toLocalText(upgraded.at, zone);
  else when = null;
  const view: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(upgraded)) {
    if (key === 'at') view.when = when;
    else view[key] = value;
  }
  if (!('when' in view)) view.when = when;
  return view as ViewItem;
}

// The row of a frozen record, kept per record: it cannot change, so after a commit only the
// records the commit replaced are read again. Kept rows are frozen too, being shared.
const keptRows = new WeakMap<object, { id: string; zone: string; row: ItemRow }>();

export function itemRows(workspace: Workspace): ItemRow[] {
  const zone = referenceZone(workspace);
  const rows: ItemRow[] = [];
  for (const [id, entry] of Object.entries(workspace.plans)) {
    const value = entry?.value;
    if (!isEventOrTodo(value)) continue;
    const kept = keptRows.get(value);
    if (kept && kept.id === id && kept.zone === zone) {
      rows.push(kept.row);
      continue;
    }
    const row: ItemRow = { id, item: withWhen(value, zone) };
    if (Object.isFrozen(value)) {
      Object.freeze(row.item);
      keptRows.set(value, { id, zone, row: Object.freeze(row) });
    }
    rows.push(row);
  }
  return rows;
}

// Ascending by `manualOrder` with null last, then newest first.
export function noteRows(workspace: Workspace): NoteRow[] {
  const rows: NoteRow[] = [];
  for (const [id, entry] of Object.entries(workspace.plans)) {
    const value = entry?.value;
    if (value?.kind === 'note') rows.push({ id, value });
  }
  const order = (note: Note) => (typeof note.manualOrder === 'number' ? note.manualOrder : Infinity);
  return rows.sort((a, b) => order(a.value) - order(b.value) || (b.value.createdAt ?? 0) - (a.value.createdAt ?? 0));
}

// Compares `when` texts, a missing one counting as later than any date.
export function compareWhen(a: string | null, b: string | null): number {
  const x = a ?? 'z';
  const y = b ?? 'z';
  return x < y ? -1 : x > y ? 1 : 0;
}

// The list order of two tasks: unordered ones (null counts as −1) first, ties by `when`.
// Remaining ties go by creation time and then by id, so the list does not depend on the order
// the records happen to stand in the workspace, which `load` changes (it hands them back
// sorted by id). The reorder by drag works on this same order.
export function compareTasks(a: ItemRow, b: ItemRow): number {
  const order = (row: ItemRow) => (typeof row.item.manualOrder === 'number' ? row.item.manualOrder : -1);
  const created = (row: ItemRow) => (Number.isFinite(row.item.createdAt) ? row.item.createdAt : 0);
  return (
    order(a) - order(b) ||
    compareWhen(a.item.when, b.item.when) ||
    created(a) - created(b) ||
    (a.id < b.id ? -1 : a.id > b.id ? 1 : 0)
  );
}

// Tasks in list order.
export function taskOrder(rows: readonly ItemRow[]): ItemRow[] {
  return rows.filter((row) => row.item.kind === 'todo').sort(compareTasks);
}
