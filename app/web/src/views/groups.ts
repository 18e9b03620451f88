// The item groups and recurrence choices with the labels the views show (message keys), and
// the rows the calendar shows once groups are hidden.
import { GROUPS, RECURRENCES, type Group, type ItemRow, type Recurrence } from '../model';

export const GROUP_LABELS: Record<Group, string> = {
  work: 'Work',
  personal: 'Personal',
  health: 'Health',
  study: 'Learning',
};

export const RECURRENCE_LABELS: Record<Recurrence, string> = {
  none: 'Never',
  daily: 'Daily',
  weekly: 'Weekly',
  monthly: 'Monthly',
  yearly: 'Yearly',
};

export { GROUPS, RECURRENCES };

export function visibleRows(rows: ItemRow[], hidden: readonly string[]): ItemRow[] {
  return hidden.length === 0 ? rows : rows.filter((row) => !hidden.includes(row.item.group));
}

// "HH:MM" for a timed item, else the key "All day".
export function timeLabel(row: ItemRow, t: (key: string) => string): string {
  return row.item.hasTime && row.item.when ? row.item.when.slice(11, 16) : t('All day');
}
