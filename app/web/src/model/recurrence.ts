// Occurrences on one date. Repetition has no end and no exceptions; it is matched on the date
// digits of `when`, so a monthly item on the 31st skips shorter months and a yearly item on
// 29 February shows only in leap years. A copy keeps its record's id: it stands for the series.

import { compareWhen, type ItemRow } from './rows';
import { utcMidnight } from './time';

const WEEK_MS = 604800000;

function repeatsOn(recurrence: string, start: string, day: string): boolean {
  switch (recurrence) {
    case 'daily':
      return true;
    case 'weekly':
      return (utcMidnight(day) - utcMidnight(start)) % WEEK_MS === 0;
    case 'monthly':
      return start.slice(8, 10) === day.slice(8, 10);
    case 'yearly':
      return start.slice(5, 10) === day.slice(5, 10);
    default:
      return false;
  }
}

export function occurrencesOn(rows: ItemRow[], day: string): ItemRow[] {
  const found: ItemRow[] = [];
  for (const row of rows) {
    const when = row.item.when;
    if (when === null) continue;
    const start = when.slice(0, 10);
    if (start === day) found.push(row);
    else if (start < day && repeatsOn(row.item.recurrence, start, day)) {
      found.push({ ...row, item: { ...row.item, when: day + when.slice(10) } });
    }
  }
  return found.sort((a, b) => compareWhen(a.item.when, b.item.when));
}
