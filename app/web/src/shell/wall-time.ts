// Wall times of the reference zone, as the frame shows them.
import { dateFormat, type LanguageCode } from '../i18n';
import { toLocalText } from '../model';

// "YYYY-MM-DDTHH:MM" on the wall clock of the zone ("" = the device's zone).
export function zonedNow(now: number, zone: string): string {
  return toLocalText(now, zone);
}

// A wall time written with the locale's long weekday, long month and day number.
export function longDate(wall: string, locale: LanguageCode): string {
  const [y, m, d] = wall.slice(0, 10).split('-').map(Number);
  const instant = new Date(0);
  instant.setUTCFullYear(y, m - 1, d);
  instant.setUTCHours(12);
  return dateFormat(locale, { weekday: 'long', month: 'long', day: 'numeric', timeZone: 'UTC' }).format(instant);
}

export function wallHour(wall: string): number {
  return Number(wall.slice(11, 13));
}
