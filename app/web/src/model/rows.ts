// Rows for the views. Views never read `at`: they read the upgraded item with `when`, its wall
// time in the reference zone. The rows, the notes and the task order are kept per frozen
// `plans` and brought forward after a commit from the entries it touched.

import { commitOf, Lineage, type Change } from './changes';
import { isEventOrTodo, upgradeItem, type Item, type LegacyItem, type Note } from './records';
import { isTimeValue } from './time';
import { isObject } from './values';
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

function rowOf(id: string, value: Item | LegacyItem, zone: string): ItemRow {
  const kept = keptRows.get(value);
  if (kept && kept.id === id && kept.zone === zone) return kept.row;
  const row: ItemRow = { id, item: withWhen(value, zone) };
  if (Object.isFrozen(value)) {
    Object.freeze(row.item);
    keptRows.set(value, { id, zone, row: Object.freeze(row) });
  }
  return row;
}

// Members are read through their descriptors: in a copy-on-write draft that hands out the
// shared frozen object (or the draft already made of it) instead of making a draft of every
// entry, whose values would then find no kept row (see entryOf).
const own = (object: unknown, key: string): unknown =>
  typeof object === 'object' && object !== null ? Object.getOwnPropertyDescriptor(object, key)?.value : undefined;

const plansOf = (workspace: Workspace) => (own(workspace, 'plans') ?? {}) as Record<string, unknown>;

// What `take` makes of the entries' values, in the order of `plans`. Given what it made for the
// `plans` a commit started from and the ids the commit touched, only those entries are read:
// the others are taken over as they were. Also answers what it made of the touched entries,
// with their places, and what it had made of them before.
function walk<T extends { id: string }>(
  plans: Record<string, unknown>,
  previous: readonly T[] | undefined,
  touched: ReadonlySet<string> | undefined,
  take: (id: string, value: unknown) => T | undefined,
): { list: T[]; changed: { row: T; at: number }[]; dropped: T[] } {
  const list: T[] = [];
  const changed: { row: T; at: number }[] = [];
  const dropped: T[] = [];
  let next = 0;
  for (const id of Object.keys(plans)) {
    if (!previous || touched!.has(id)) {
      const taken = take(id, own(own(plans, id), 'value'));
      if (taken) changed.push({ row: taken, at: list.push(taken) - 1 });
      continue;
    }
    // Untouched entries keep their relative order: one that was taken is the next one left.
    while (next < previous.length && touched!.has(previous[next]!.id)) dropped.push(previous[next++]!);
    if (previous[next]?.id === id) list.push(previous[next++]!);
  }
  for (; previous && next < previous.length; next++) if (touched!.has(previous[next]!.id)) dropped.push(previous[next]!);
  return { list, changed, dropped };
}

interface KeptList<T> {
  list: T[];
  zone: string;
}

// Rows and note rows kept per frozen `plans`; rows brought forward remember what they came from.
const rowsByPlans = new WeakMap<object, KeptList<ItemRow>>();
const notesByPlans = new WeakMap<object, KeptList<NoteRow>>();
const rowLineage = new Lineage<readonly ItemRow[]>();
const changedRows = new WeakMap<readonly ItemRow[], Pick<RowChanges, 'changed' | 'dropped'>>();

function derived<T extends { id: string }>(
  workspace: Workspace,
  kept: WeakMap<object, KeptList<T>>,
  take: (zone: string) => (id: string, value: unknown) => T | undefined,
  made?: (list: T[], from: KeptList<T>, walked: ReturnType<typeof walk<T>>, ids: ReadonlySet<string>) => void,
): T[] {
  const plans = plansOf(workspace);
  const zone = referenceZone(workspace);
  const frozen = Object.isFrozen(plans);
  const found = frozen ? kept.get(plans) : undefined;
  if (found && found.zone === zone) return found.list;
  const commit = frozen ? commitOf(plans) : undefined;
  const from = commit && kept.get(commit.from);
  const forward = from && from.zone === zone ? from : undefined;
  const walked = walk(plans, forward?.list, commit?.ids, take(zone));
  const { list } = walked;
  if (frozen) {
    Object.freeze(list);
    kept.set(plans, { list, zone });
    if (forward) made?.(list, forward, walked, commit!.ids);
  }
  return list;
}

export function itemRows(workspace: Workspace): ItemRow[] {
  return derived(
    workspace,
    rowsByPlans,
    (zone) => (id, value) => (isEventOrTodo(value) ? rowOf(id, value, zone) : undefined),
    (list, from, { changed, dropped }, ids) => {
      rowLineage.note(from.list, list, ids);
      changedRows.set(list, { changed, dropped });
    },
  );
}

// What a change of rows did: the ids it touched and the rows of those ids that are left, with
// their places in the rows after it.
export interface RowChange {
  ids: ReadonlySet<string>;
  changed: readonly { row: ItemRow; at: number }[];
}

// For rows brought forward by a commit: the rows they came from, the ids the commit touched,
// the rows of those ids that are left, with their places, and the rows of those ids before.
export type RowChanges = Change<readonly ItemRow[]> & RowChange & { dropped: readonly ItemRow[] };

export function rowChanges(rows: readonly ItemRow[]): RowChanges | undefined {
  const change = rowLineage.of(rows);
  return change && { ...change, ...changedRows.get(rows)! };
}

// Ascending by `manualOrder` with null last, then newest first; ties in the order of plans.
const sortedNotes = new WeakMap<readonly NoteRow[], NoteRow[]>();

export function noteRows(workspace: Workspace): NoteRow[] {
  const notes = derived(workspace, notesByPlans, () => (id, value) =>
    isObject(value) && value.kind === 'note' ? { id, value: value as unknown as Note } : undefined,
  );
  let sorted = sortedNotes.get(notes);
  if (!sorted) {
    const order = (note: Note) => (typeof note.manualOrder === 'number' ? note.manualOrder : Infinity);
    sorted = [...notes].sort((a, b) => order(a.value) - order(b.value) || (b.value.createdAt ?? 0) - (a.value.createdAt ?? 0));
    if (Object.isFrozen(notes)) sortedNotes.set(notes, Object.freeze(sorted) as NoteRow[]);
  }
  return sorted;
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

// Tasks in list order. Kept per frozen rows array; for rows a commit brought forward, the
// order kept for the rows it started from is taken without the touched tasks, and their rows
// are merged in.
const orders = new WeakMap<readonly ItemRow[], ItemRow[]>();

export function taskOrder(rows: readonly ItemRow[]): ItemRow[] {
  const frozen = Object.isFrozen(rows);
  const found = frozen ? orders.get(rows) : undefined;
  if (found) return found;
  const change = frozen ? rowChanges(rows) : undefined;
  const from = change && orders.get(change.from);
  const isTask = (row: ItemRow) => row.item.kind === 'todo';
  let order: ItemRow[];
  if (from) {
    const kept = from.filter((row) => !change.ids.has(row.id));
    const added = change.changed.map(({ row }) => row).filter(isTask).sort(compareTasks);
    order = [];
    let i = 0;
    let j = 0;
    while (i < kept.length || j < added.length) {
      if (j >= added.length || (i < kept.length && compareTasks(kept[i]!, added[j]!) < 0)) order.push(kept[i++]!);
      else order.push(added[j++]!);
    }
  } else {
    order = rows.filter(isTask).sort(compareTasks);
  }
  if (frozen) orders.set(rows, Object.freeze(order) as ItemRow[]);
  return order;
}
