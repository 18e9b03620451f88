// Time values (integer milliseconds since 1970-01-01T00:00:00Z, years 0001 to 9999) and dates
// (YYYY-MM-DD text). Calendar arithmetic goes through setUTCFullYear, because Date.UTC reads the
// years 0–99 as 1900–1999.

export const MIN_TIME = -62135596800000; // 0001-01-01T00:00:00.000Z
export const MAX_TIME = 253402300799999; // 9999-12-31T23:59:59.999Z
export const DAY_MS = 86400000;

export function isTimeValue(value: unknown): value is number {
  return typeof value === 'number' && Number.isInteger(value) && value >= MIN_TIME && value <= MAX_TIME;
}

// UTC instant of a calendar position; fields may overflow (month 13, minute 75) as in Date.
export function utcInstant(year: number, month: number, day: number, hour = 0, minute = 0): number {
  const date = new Date(0);
  date.setUTCFullYear(year, month - 1, day);
  date.setUTCHours(hour, minute, 0, 0);
  return date.getTime();
}

function pad(value: number, width: number): string {
  return String(value).padStart(width, '0');
}

// The UTC calendar date of a time value, as YYYY-MM-DD.
export function dateOf(time: number): string {
  const date = new Date(time);
  return `${pad(date.getUTCFullYear(), 4)}-${pad(date.getUTCMonth() + 1, 2)}-${pad(date.getUTCDate(), 2)}`;
}

const DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

// UTC midnight of a date text, or NaN when the text is not of the date form.
export function utcMidnight(day: string): number {
  const match = DATE.exec(day);
  if (!match) return NaN;
  return utcInstant(Number(match[1]), Number(match[2]), Number(match[3]));
}

// A real calendar date from 0001-01-01 on: it survives formatting its UTC midnight again.
export function isDate(value: unknown): value is string {
  if (typeof value !== 'string' || !DATE.test(value) || value < '0001-01-01') return false;
  return dateOf(utcMidnight(value)) === value;
}

const LOCAL_TEXT = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})$/;

// A YYYY-MM-DDTHH:MM text read as a UTC date-time, or NaN when it has another form.
// Out-of-range fields roll over; callers that need an exact wall time compare it again.
export function readUtcLocalText(text: string): number {
  const match = LOCAL_TEXT.exec(text);
  if (!match) return NaN;
  const [, y, mo, d, h, mi] = match.map(Number) as [number, number, number, number, number, number];
  return utcInstant(y, mo, d, h, mi);
}

// A YYYY-MM-DDTHH:MM text read as a device-local date-time, or NaN when it has another form,
// names no real calendar position (2023-02-30, 24:00) or a wall time the device's clock skips
// (02:30 on a spring-forward night): Date would move all of those silently. A repeated wall
// time gives its earlier instant, as Date does.
export function readDeviceLocalText(text: string): number {
  const match = LOCAL_TEXT.exec(text);
  if (!match) return NaN;
  const asUtc = readUtcLocalText(text);
  if (`${dateOf(asUtc)}T${new Date(asUtc).toISOString().slice(11, 16)}` !== text) return NaN;
  const [, y, mo, d, h, mi] = match.map(Number) as [number, number, number, number, number, number];
  const date = new Date(0);
  date.setFullYear(y, mo - 1, d);
  date.setHours(h, mi, 0, 0);
  if (date.getFullYear() !== y || date.getMonth() !== mo - 1 || date.getDate() !== d || date.getHours() !== h || date.getMinutes() !== mi) {
    return NaN;
  }
  return date.getTime();
}
