// Date texts in the page's language. The calendar is always Gregorian, also for languages
// whose default is another one (Thai defaults to the Buddhist calendar).
import type { LanguageCode } from './languages';

export function dateFormat(code: LanguageCode, options: Intl.DateTimeFormatOptions = {}): Intl.DateTimeFormat {
  return new Intl.DateTimeFormat(code, { ...options, calendar: 'gregory' });
}

export type WeekdayStyle = 'long' | 'short' | 'narrow';

// Sunday 1 January 2023 and the six days after it, formatted in UTC so that the device's
// time zone cannot shift a name onto the neighbouring day.
export function weekdayNames(code: LanguageCode, style: WeekdayStyle): string[] {
  const format = dateFormat(code, { weekday: style, timeZone: 'UTC' });
  return Array.from({ length: 7 }, (_, day) => format.format(new Date(Date.UTC(2023, 0, 1 + day))));
}
