// Date texts in the page's language. The calendar is always Gregorian, also for languages
// whose default is another one (Thai defaults to the Buddhist calendar).
import type { LanguageCode } from './languages';

// Formatters are slow to make and views ask for the same few on every render: one per
// language and options is kept.
const formats = new Map<string, Intl.DateTimeFormat>();

export function dateFormat(code: LanguageCode, options: Intl.DateTimeFormatOptions = {}): Intl.DateTimeFormat {
  const key = `${code} ${JSON.stringify(options)}`;
  let format = formats.get(key);
  if (!format) formats.set(key, (format = new Intl.DateTimeFormat(code, { ...options, calendar: 'gregory' })));
  return format;
}

export type WeekdayStyle = 'long' | 'short' | 'narrow';

// Sunday 1 January 2023 and the six days after it, formatted in UTC so that the device's
// time zone cannot shift a name onto the neighbouring day.
const names = new Map<string, readonly string[]>();

export function weekdayNames(code: LanguageCode, style: WeekdayStyle): readonly string[] {
  const key = `${code} ${style}`;
  let found = names.get(key);
  if (!found) {
    const format = dateFormat(code, { weekday: style, timeZone: 'UTC' });
    names.set(key, (found = Object.freeze(Array.from({ length: 7 }, (_, day) => format.format(new Date(Date.UTC(2023, 0, 1 + day)))))));
  }
  return found;
}
