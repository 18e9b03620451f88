import { describe, expect, it } from 'vitest';
import { dateFormat, greeting, hourIn, weekdayNames } from '../../src/i18n';
import { loadTables } from './loaded-tables';

describe('weekdayNames', () => {
  const cases: [Parameters<typeof weekdayNames>[0], Parameters<typeof weekdayNames>[1], string[]][] = [
    ['en', 'short', ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat']],
    ['en', 'narrow', ['S', 'M', 'T', 'W', 'T', 'F', 'S']],
    ['ko', 'short', ['일', '월', '화', '수', '목', '금', '토']],
    ['de', 'long', ['Sonntag', 'Montag', 'Dienstag', 'Mittwoch', 'Donnerstag', 'Freitag', 'Samstag']],
  ];
  it.each(cases)('%s %s starts on Sunday', (code, style, names) => {
    expect(weekdayNames(code, style)).toEqual(names);
  });

  it('does not depend on the device time zone', () => {
    // Formatting in UTC is what keeps Sunday first; a formatter in a far-west zone would not.
    const west = new Intl.DateTimeFormat('en', { weekday: 'short', timeZone: 'Pacific/Pago_Pago' });
    expect(west.format(new Date(Date.UTC(2023, 0, 1)))).toBe('Sat');
    expect(weekdayNames('en', 'short')[0]).toBe('Sun');
  });
});

describe('dateFormat', () => {
  it('uses the Gregorian calendar also where another is the default', () => {
    const midyear = new Date(Date.UTC(2023, 5, 1));
    expect(dateFormat('th', { year: 'numeric', timeZone: 'UTC' }).format(midyear)).toContain('2023');
    expect(dateFormat('ar', { year: 'numeric', timeZone: 'UTC' }).resolvedOptions().calendar).toBe('gregory');
  });
});

describe('greeting', () => {
  // Kathmandu is UTC+05:45, so the boundaries fall a quarter past the UTC hour.
  const cases: [string, string][] = [
    ['2026-03-01T18:15:00Z', 'Good morning'], // 00:00
    ['2026-03-02T06:14:59Z', 'Good morning'], // 11:59:59
    ['2026-03-02T06:15:00Z', 'Good afternoon'], // 12:00
    ['2026-03-02T12:14:59Z', 'Good afternoon'], // 17:59:59
    ['2026-03-02T12:15:00Z', 'Good evening'], // 18:00
    ['2026-03-02T18:14:59Z', 'Good evening'], // 23:59:59
  ];
  it.each(cases)('at %s in Kathmandu says %s', (instant, text) => {
    expect(greeting('en', new Date(instant), 'Asia/Kathmandu')).toBe(text);
  });

  it('reads the hour on the wall clock of the zone', () => {
    const instant = new Date('2026-07-01T10:30:00Z');
    expect([hourIn(instant, 'UTC'), hourIn(instant, 'America/New_York'), hourIn(instant, 'Australia/Lord_Howe')]).toEqual([10, 6, 21]);
  });

  it('adds an exclamation mark in Korean only', async () => {
    await loadTables(['ko', 'ja']);
    const morning = new Date('2026-03-02T00:00:00Z');
    expect(greeting('ko', morning, 'UTC')).toBe('좋은 아침이에요!');
    expect(greeting('ja', morning, 'UTC').endsWith('!')).toBe(false);
  });
});
