// Calendar dates of the views. A date is a local Date at 12:00, so that adding days never
// trips over a daylight-saving change; weeks start on Sunday in every locale.
import { compareWhen, type ItemRow } from '../model';

const pad = (value: number, width = 2) => String(value).padStart(width, '0');

export function dateKey(date: Date): string {
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

function noon(year: number, month: number, day: number): Date {
  const date = new Date(2000, 0, 1, 12);
  date.setFullYear(year, month, day);
  return date;
}

// The local noon of the YYYY-MM-DD that starts a date or date-time text.
export function noonOf(text: string): Date {
  const [y, m, d] = text.slice(0, 10).split('-').map(Number) as [number, number, number];
  return noon(y, m - 1, d);
}

export function addDays(date: Date, n: number): Date {
  return noon(date.getFullYear(), date.getMonth(), date.getDate() + n);
}

// The same day n months later, or the last day of that month when it is shorter.
export function addMonths(date: Date, n: number): Date {
  const first = noon(date.getFullYear(), date.getMonth() + n, 1);
  const last = noon(first.getFullYear(), first.getMonth() + 1, 0).getDate();
  return noon(first.getFullYear(), first.getMonth(), Math.min(date.getDate(), last));
}

export function daysFrom(date: Date, count: number): Date[] {
  return Array.from({ length: count }, (_, n) => addDays(date, n));
}

export function weekStart(date: Date): Date {
  return addDays(date, -date.getDay());
}

// Six weeks from the Sunday on or before the first of the date's month.
export function monthGrid(date: Date): Date[] {
  return daysFrom(weekStart(noon(date.getFullYear(), date.getMonth(), 1)), 42);
}

export function byWhen(a: ItemRow, b: ItemRow): number {
  return compareWhen(a.item.when, b.item.when);
}

// A wall time "YYYY-MM-DDTHH:MM" read as a local date-time (zoned now is held this way).
export function wallDate(wall: string): Date {
  const date = noonOf(wall);
  date.setHours(Number(wall.slice(11, 13)), Number(wall.slice(14, 16)), 0, 0);
  return date;
}

export function minuteText(minutes: number): string {
  return `${pad(Math.floor(minutes / 60))}:${pad(minutes % 60)}`;
}
