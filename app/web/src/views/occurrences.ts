// Occurrences per day, kept for as long as the rows array lives: the board and the month
// overview show the same days of the same visible rows, and each day is computed once per
// change of rows.
import { occurrencesOn, type ItemRow } from '../model';

const cache = new WeakMap<ItemRow[], Map<string, ItemRow[]>>();

export function dayOccurrences(rows: ItemRow[], day: string): ItemRow[] {
  let days = cache.get(rows);
  if (!days) cache.set(rows, (days = new Map()));
  let found = days.get(day);
  if (!found) days.set(day, (found = occurrencesOn(rows, day)));
  return found;
}
