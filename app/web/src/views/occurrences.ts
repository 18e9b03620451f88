// Occurrences per day, kept for as long as the rows array lives: the rows are indexed once
// (by start day, the repeating ones apart), and the board, the month overview and the digest
// read each shown day from the index once per change of rows. Screens that show a few of a
// day's occurrences and a count ask for just that, and the day and week views ask for their
// blocks, so repetitions they do not show are never copied.
import { indexOccurrences, occurrenceOf, rowChanges, type ItemRow, type OccurrenceIndex, type RowChanges } from '../model';
import { laneBuilder, startHoursAt, type Block, type BoardMode } from './lanes';

interface Kept {
  index: OccurrenceIndex;
  days: Map<string, ItemRow[]>;
  counts: Map<string, number>;
  blocks: Map<string, Block[]>;
}

const cache = new WeakMap<readonly ItemRow[], Kept>();

// The days whose occurrences a change of rows may have changed: every day once a repeating row
// came or went, else the start days of the rows that did.
function reachedDays(change: RowChanges): ((day: string) => boolean) | undefined {
  const days = new Set<string>();
  const rows = [...change.dropped, ...change.changed.map(({ row }) => row)];
  for (const { item } of rows) {
    if (item.when === null) continue;
    if (item.recurrence !== 'none') return undefined;
    days.add(item.when.slice(0, 10));
  }
  return (day) => days.has(day);
}

function kept(rows: readonly ItemRow[]): Kept {
  let found = cache.get(rows);
  if (found) return found;
  // Rows a commit brought forward: the index and the days read are brought forward too.
  const change = rowChanges(rows);
  const from = change && cache.get(change.from);
  if (from && change) {
    const reached = reachedDays(change);
    const keep = <V,>(map: Map<string, V>, dayOf: (key: string) => string) =>
      new Map(reached ? [...map].filter(([key]) => !reached(dayOf(key))) : []);
    found = {
      days: keep(from.days, (key) => key),
      counts: keep(from.counts, (key) => key),
      blocks: keep(from.blocks, (key) => key.slice(key.indexOf(' ') + 1)),
      index: indexOccurrences(rows, { index: from.index, change }),
    };
  } else {
    found = { index: indexOccurrences(rows), days: new Map(), counts: new Map(), blocks: new Map() };
  }
  cache.set(rows, found);
  return found;
}

export function dayOccurrences(rows: ItemRow[], day: string): ItemRow[] {
  const { index, days } = kept(rows);
  let found = days.get(day);
  if (!found) days.set(day, (found = index.on(day)));
  return found;
}

export function dayOccurrenceCount(rows: ItemRow[], day: string): number {
  const { index, days, counts } = kept(rows);
  let count = days.get(day)?.length ?? counts.get(day);
  if (count === undefined) counts.set(day, (count = index.count(day)));
  return count;
}

// The first `limit` occurrences of the day.
export function firstOccurrences(rows: ItemRow[], day: string, limit: number): ItemRow[] {
  const { index, days } = kept(rows);
  return days.get(day)?.slice(0, limit) ?? index.on(day, limit);
}

// The day's blocks in the day or week view (`dayLanes` of its occurrences); only the rows that
// the blocks show are made.
export function dayBlocks(rows: ItemRow[], day: string, mode: BoardMode): Block[] {
  const { index, blocks } = kept(rows);
  const key = `${mode} ${day}`;
  let found = blocks.get(key);
  if (!found) {
    const lanes = laneBuilder(mode, ([row, when]: [ItemRow, string]) => occurrenceOf(row, when));
    index.each(day, (row, when) => lanes.add([row, when], startHoursAt(row.item.hasTime, when)));
    blocks.set(key, (found = lanes.blocks()));
  }
  return found;
}
