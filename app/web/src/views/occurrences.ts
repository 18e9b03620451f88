// Occurrences per day, kept for as long as the rows array lives: the rows are indexed once
// (by start day, the repeating ones apart), and the board, the month overview and the digest
// read each shown day from the index once per change of rows.
import { indexOccurrences, type ItemRow, type OccurrenceIndex } from '../model';

const cache = new WeakMap<ItemRow[], { index: OccurrenceIndex; days: Map<string, ItemRow[]> }>();

export function dayOccurrences(rows: ItemRow[], day: string): ItemRow[] {
  let kept = cache.get(rows);
  if (!kept) cache.set(rows, (kept = { index: indexOccurrences(rows), days: new Map() }));
  let found = kept.days.get(day);
  if (!found) kept.days.set(day, (found = kept.index.on(day)));
  return found;
}
