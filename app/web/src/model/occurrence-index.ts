// The occurrences of many days from one index of the rows, made once per rows array: the rows
// by the date they start on, and the repeating rows apart, by what their repetition matches
// (every day, the weekday, the day of the month, the month and day). A day then reads only
// its own bucket of each kind and gives what occurrencesOn gives for it: the rows starting
// that day, copies of the repeating rows that started before, by `when` with ties in row order.

import type { ItemRow } from './rows';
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

export function indexOccurrences(rows: readonly ItemRow[]): OccurrenceIndex {
  const starting = new Map<string, Entry[]>();
  const daily: Entry[] = [];
  const weekly = new Map<number, Entry[]>();
  const monthly = new Map<string, Entry[]>();
  const yearly = new Map<string, Entry[]>();
  rows.forEach((row, at) => {
    const when = row.item.when;
    if (when === null) return;
    const start = when.slice(0, 10);
    const entry: Entry = { row, at, start, rest: when.slice(10), midnight: NaN };
    add(starting, start, entry);
    switch (row.item.recurrence) {
      case 'daily':
        daily.push(entry);
        break;
      case 'weekly':
        entry.midnight = utcMidnight(start);
        // A start that is no date never repeats weekly.
        if (!Number.isNaN(entry.midnight)) add(weekly, weekdayOf(entry.midnight), entry);
        break;
      case 'monthly':
        add(monthly, start.slice(8, 10), entry);
        break;
      case 'yearly':
        add(yearly, start.slice(5, 10), entry);
        break;
    }
  });
  // The starts of each list of repeating rows in ascending order, for counting without copies.
  const starts = new Map<Entry[], string[]>();
  const order = (list: Entry[]) => {
    starts.set(list, list.map((entry) => entry.start).sort());
    list.sort(before);
  };
  // How many of the ascending `texts` come before `day`.
  const countBefore = (texts: string[], day: string) => {
    let low = 0;
    let high = texts.length;
    while (low < high) {
      const middle = (low + high) >>> 1;
      if (texts[middle]! < day) low = middle + 1;
      else high = middle;
    }
    return low;
  };
  for (const buckets of [weekly, monthly, yearly]) for (const bucket of buckets.values()) order(bucket);
  for (const bucket of starting.values()) bucket.sort(before);
  order(daily);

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
