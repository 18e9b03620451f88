// The occurrences of many days from one index of the rows, made once per rows array: the rows
// by the date they start on, and the repeating rows apart, by what their repetition matches
// (every day, the weekday, the day of the month, the month and day). A day then reads only
// its own bucket of each kind and gives what occurrencesOn gives for it: the rows starting
// that day, copies of the repeating rows that started before, by `when` with ties in row order.

import type { ItemRow, RowChange } from './rows';
import { utcMidnight } from './time';

const DAY_MS = 86_400_000;
const WEEK_MS = 7 * DAY_MS;

interface Entry {
  row: ItemRow;
  // The row's place in the rows, which breaks ties of equal times as the scan's order does.
  at: number;
  start: string;
  // `when` after its date: every occurrence on a day reads that day followed by it.
  rest: string;
  midnight: number;
}

export interface OccurrenceIndex {
  // The first `limit` occurrences (all by default).
  on(day: string, limit?: number): ItemRow[];
  // Visits the day's occurrences in the same order without copying any: each row as stored,
  // with the `when` of its occurrence on the day. Stops when `visit` answers false.
  each(day: string, visit: (row: ItemRow, when: string) => boolean | void): void;
  // How many occur on the day, without copying the repetitions.
  count(day: string): number;
}

// The occurrence of `row` whose `when` is `when`: the row itself on its own start, else a copy.
export function occurrenceOf(row: ItemRow, when: string): ItemRow {
  return row.item.when === when ? row : { ...row, item: { ...row.item, when } };
}

const before = (a: Entry, b: Entry) => (a.rest < b.rest ? -1 : a.rest > b.rest ? 1 : a.at - b.at);

function add<K>(buckets: Map<K, Entry[]>, key: K, entry: Entry): void {
  const bucket = buckets.get(key);
  if (bucket) bucket.push(entry);
  else buckets.set(key, [entry]);
}

const weekdayOf = (midnight: number) => (((midnight % WEEK_MS) + WEEK_MS) % WEEK_MS) / DAY_MS;

// The index's lists, each in (rest, rank) order: the rows by their start day, and the repeating
// rows apart. `entries` holds each row's entry by id, for the update that removes it.
interface Lists {
  starting: Map<string, Entry[]>;
  daily: Entry[];
  weekly: Map<number, Entry[]>;
  monthly: Map<string, Entry[]>;
  yearly: Map<string, Entry[]>;
  // The starts of each list of repeating rows in ascending order, for counting without copies.
  starts: Map<Entry[], string[]>;
  entries: Map<string, Entry>;
}

function entryOf(row: ItemRow, at: number): Entry | undefined {
  const when = row.item.when;
  if (when === null) return undefined;
  const start = when.slice(0, 10);
  const entry: Entry = { row, at, start, rest: when.slice(10), midnight: NaN };
  if (row.item.recurrence === 'weekly') entry.midnight = utcMidnight(start);
  return entry;
}

// The repeating list an entry belongs to, made when `make` is given; undefined for none.
function repeatingOf(lists: Lists, entry: Entry, make?: (list: Entry[]) => Entry[]): Entry[] | undefined {
  const pick = <K,>(buckets: Map<K, Entry[]>, key: K) => {
    const found = buckets.get(key);
    if (!make) return found;
    const list = make(found ?? []);
    if (list !== found) buckets.set(key, list);
    return list;
  };
  switch (entry.row.item.recurrence) {
    case 'daily': {
      if (!make) return lists.daily;
      return (lists.daily = make(lists.daily));
    }
    case 'weekly':
      // A start that is no date never repeats weekly.
      return Number.isNaN(entry.midnight) ? undefined : pick(lists.weekly, weekdayOf(entry.midnight));
    case 'monthly':
      return pick(lists.monthly, entry.start.slice(8, 10));
    case 'yearly':
      return pick(lists.yearly, entry.start.slice(5, 10));
    default:
      return undefined;
  }
}

// Where `value` goes in the ascending `list`.
function placeOf<T>(list: readonly T[], value: T, compare: (a: T, b: T) => number): number {
  let low = 0;
  let high = list.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (compare(list[middle]!, value) < 0) low = middle + 1;
    else high = middle;
  }
  return low;
}

const byText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

function built(rows: readonly ItemRow[]): Lists {
  const lists: Lists = {
    starting: new Map(), daily: [], weekly: new Map(), monthly: new Map(), yearly: new Map(), starts: new Map(), entries: new Map(),
  };
  rows.forEach((row, at) => {
    const entry = entryOf(row, at);
    if (!entry) return;
    lists.entries.set(row.id, entry);
    add(lists.starting, entry.start, entry);
    repeatingOf(lists, entry, (list) => (list.push(entry), list));
  });
  const order = (list: Entry[]) => {
    lists.starts.set(list, list.map((entry) => entry.start).sort());
    list.sort(before);
  };
  for (const buckets of [lists.weekly, lists.monthly, lists.yearly]) for (const bucket of buckets.values()) order(bucket);
  for (const bucket of lists.starting.values()) bucket.sort(before);
  order(lists.daily);
  return lists;
}

// The lists after `change`, sharing every list it did not reach with `lists`, whose entry map
// it takes over. Entries keep their rank; a changed row gets its old rank while that still
// lies between its neighbours', else one between theirs. Undefined when ranks run out of room.
function updated(lists: Lists, change: RowChange & { rows: readonly ItemRow[] }): Lists | undefined {
  // A change of many rows is indexed again from the start, which costs less then.
  if (change.ids.size > 64 && change.ids.size * 8 > change.rows.length) return undefined;
  const next: Lists = {
    starting: new Map(lists.starting), daily: lists.daily, weekly: new Map(lists.weekly), monthly: new Map(lists.monthly),
    yearly: new Map(lists.yearly), starts: new Map(lists.starts), entries: lists.entries,
  };
  const copied = new Set<Entry[]>();
  const own = (list: Entry[]) => {
    if (copied.has(list)) return list;
    const copy = [...list];
    copied.add(copy);
    // A list without starts is one just made, empty.
    next.starts.set(copy, [...(next.starts.get(list) ?? [])]);
    next.starts.delete(list);
    return copy;
  };
  const ownStarting = (start: string) => {
    const found = next.starting.get(start) ?? [];
    if (copied.has(found)) return found;
    const copy = [...found];
    copied.add(copy);
    next.starting.set(start, copy);
    return copy;
  };
  const entries = lists.entries;
  const oldRanks = new Map<string, number>();
  for (const id of change.ids) {
    const entry = entries.get(id);
    if (!entry) continue;
    entries.delete(id);
    oldRanks.set(id, entry.at);
    const starting = ownStarting(entry.start);
    starting.splice(starting.indexOf(entry), 1);
    if (starting.length === 0) next.starting.delete(entry.start);
    const repeating = repeatingOf(next, entry, own);
    if (repeating) {
      repeating.splice(repeating.indexOf(entry), 1);
      const starts = next.starts.get(repeating)!;
      starts.splice(placeOf(starts, entry.start, byText), 1);
    }
  }
  // Ranks: the untouched rows keep theirs; each changed row goes between its neighbours.
  const rankAt = (at: number): number | undefined => {
    const row = change.rows[at];
    return row && !change.ids.has(row.id) ? entries.get(row.id)?.at : undefined;
  };
  const ranks = new Map<string, number>();
  let lastAt = -1;
  let lastRank = -1;
  for (const { row, at } of change.changed) {
    // The nearest ranked rows before and after; rows without a `when` have no entry.
    let low = lastAt === at - 1 ? lastRank : -Infinity;
    for (let i = at - 1; low === -Infinity && i >= 0; i--) low = rankAt(i) ?? ranks.get(change.rows[i]!.id) ?? -Infinity;
    if (low === -Infinity) low = -1;
    let high = Infinity;
    for (let i = at + 1; high === Infinity && i < change.rows.length; i++) high = rankAt(i) ?? Infinity;
    const old = oldRanks.get(row.id);
    let rank: number;
    if (old !== undefined && old > low && old < high) rank = old;
    else if (high === Infinity) rank = Math.floor(low) + 1;
    else rank = low + (high - low) / 2;
    if (!(rank > low && rank < high)) return undefined;
    ranks.set(row.id, rank);
    [lastAt, lastRank] = [at, rank];
  }
  for (const { row } of change.changed) {
    const entry = entryOf(row, ranks.get(row.id)!);
    if (!entry) continue;
    entries.set(row.id, entry);
    const starting = ownStarting(entry.start);
    starting.splice(placeOf(starting, entry, before), 0, entry);
    const repeating = repeatingOf(next, entry, own);
    if (repeating) {
      repeating.splice(placeOf(repeating, entry, before), 0, entry);
      const starts = next.starts.get(repeating)!;
      starts.splice(placeOf(starts, entry.start, byText), 0, entry.start);
    }
  }
  return next;
}

const listsByIndex = new WeakMap<OccurrenceIndex, Lists>();

// The index of `rows`; given the index of the rows a change started from, the index is
// brought forward from it (which leaves that one unable to be brought forward again).
export function indexOccurrences(rows: readonly ItemRow[], from?: { index: OccurrenceIndex; change: RowChange }): OccurrenceIndex {
  const previous = from && listsByIndex.get(from.index);
  let lists = previous && updated(previous, { ...from.change, rows });
  if (previous) listsByIndex.delete(from.index);
  lists ??= built(rows);
  const index = indexOf(lists);
  listsByIndex.set(index, lists);
  return index;
}

function indexOf({ starting, daily, weekly, monthly, yearly, starts }: Lists): OccurrenceIndex {
  // How many of the ascending `texts` come before `day`.
  const countBefore = (texts: string[], day: string) => placeOf(texts, day, byText);

  // The rows starting on the day, then the repeating rows that may occur on it.
  const listsOf = (day: string): Entry[][] => {
    const midnight = utcMidnight(day);
    const lists = [starting.get(day) ?? [], daily, monthly.get(day.slice(8, 10)) ?? [], yearly.get(day.slice(5, 10)) ?? []];
    if (!Number.isNaN(midnight)) lists.push(weekly.get(weekdayOf(midnight)) ?? []);
    return lists;
  };

  const each: OccurrenceIndex['each'] = (day, visit) => {
    const lists = listsOf(day);
    // Every list is in (rest, at) order: merged, they give the day in that order.
    const heads = lists.map(() => 0);
    for (;;) {
      let pick = -1;
      for (let i = 0; i < lists.length; i++) {
        const list = lists[i]!;
        // Repeating rows count from the day after they start; the start day is their own.
        let head = heads[i]!;
        while (i > 0 && head < list.length && !(list[head]!.start < day)) head += 1;
        heads[i] = head;
        if (head < list.length && (pick < 0 || before(list[head]!, lists[pick]![heads[pick]!]!) < 0)) pick = i;
      }
      if (pick < 0) return;
      const { row, rest } = lists[pick]![heads[pick]!]!;
      heads[pick] = heads[pick]! + 1;
      if (visit(row, pick === 0 ? row.item.when! : day + rest) === false) return;
    }
  };

  return {
    count(day) {
      const [own, ...repeating] = listsOf(day);
      return repeating.reduce((sum, list) => sum + (list.length === 0 ? 0 : countBefore(starts.get(list)!, day)), own!.length);
    },
    each,
    on(day, limit = Infinity) {
      const found: ItemRow[] = [];
      if (limit > 0) each(day, (row, when) => found.push(occurrenceOf(row, when)) < limit);
      return found;
    },
  };
}
