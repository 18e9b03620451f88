// Occurrences per day, kept for as long as the rows array lives: the rows are indexed once
// (by start day, the repeating ones apart), and the board, the month overview and the digest
// read each shown day from the index once per change of rows. Screens that show a few of a
// day's occurrences and a count ask for just that, and the day and week views ask for their
// blocks, so repetitions they do not show are never copied.
import { indexOccurrences, occurrenceOf, type ItemRow, type OccurrenceIndex } from '../model';
import { laneBuilder, startHoursAt, type Block, type BoardMode } from './lanes';

interface Kept {
  index: OccurrenceIndex;
  days: Map<string, ItemRow[]>;
  counts: Map<string, number>;
  blocks: Map<string, Block[]>;
}

const cache = new WeakMap<ItemRow[], Kept>();

function kept(rows: ItemRow[]): Kept {
  let found = cache.get(rows);
  if (!found) cache.set(rows, (found = { index: indexOccurrences(rows), days: new Map(), counts: new Map(), blocks: new Map() }));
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
