import { describe, expect, it } from 'vitest';
import { exactLocalTime, fromLocalText, toLocalText } from '../../src/model';

const utc = (text: string) => Date.parse(`${text}Z`);

describe('toLocalText', () => {
  it.each([
    ['2024-03-10T06:59:59.999', 'America/New_York', '2024-03-10T01:59'],
    ['2024-03-10T07:00', 'America/New_York', '2024-03-10T03:00'], // spring forward
    ['2024-11-03T05:30', 'America/New_York', '2024-11-03T01:30'], // first 01:30
    ['2024-11-03T06:30', 'America/New_York', '2024-11-03T01:30'], // repeated 01:30
    ['2024-03-31T01:00', 'Europe/Berlin', '2024-03-31T03:00'],
    ['2024-04-06T14:59', 'Australia/Lord_Howe', '2024-04-07T01:59'], // +11 before the half-hour shift back
    ['2024-04-06T15:00', 'Australia/Lord_Howe', '2024-04-07T01:30'], // +10:30 after
    ['2024-06-01T00:00', 'Asia/Kathmandu', '2024-06-01T05:45'],
    ['2011-12-30T09:59', 'Pacific/Apia', '2011-12-29T23:59'],
    ['2011-12-30T10:00', 'Pacific/Apia', '2011-12-31T00:00'], // the 30th never happened
    ['2024-06-01T00:00', 'UTC', '2024-06-01T00:00'],
  ])('%s UTC in %s is %s', (instant, zone, expected) => {
    expect(toLocalText(utc(instant), zone)).toBe(expected);
  });

  it.each([
    [-62135596800000, 'America/New_York', '0000-12-31T19:03'], // local mean time, the year before year 1
    [-62135596800000, 'Asia/Tokyo', '0001-01-01T09:18'],
    [253402300799999, 'UTC', '9999-12-31T23:59'],
    [253402300799999, 'Pacific/Kiritimati', '10000-01-01T13:59'],
  ])('formats the bounds of time values: %s in %s', (time, zone, expected) => {
    expect(toLocalText(time, zone)).toBe(expected);
  });

  it('uses the device zone for an empty or unknown zone', () => {
    const t = utc('2024-07-01T12:34');
    expect(toLocalText(t, 'Nowhere/Atlantis')).toBe(toLocalText(t, ''));
    const device = new Date(t);
    const pad = (n: number) => String(n).padStart(2, '0');
    expect(toLocalText(t, '')).toBe(
      `${device.getFullYear()}-${pad(device.getMonth() + 1)}-${pad(device.getDate())}T${pad(device.getHours())}:${pad(device.getMinutes())}`,
    );
  });
});

describe('fromLocalText', () => {
  it.each([
    ['2024-03-10T01:59', 'America/New_York', '2024-03-10T06:59'],
    ['2024-03-10T03:00', 'America/New_York', '2024-03-10T07:00'],
    ['2024-11-03T01:30', 'America/New_York', '2024-11-03T05:30'], // repeated hour: the earlier instant
    ['2024-10-27T02:30', 'Europe/Berlin', '2024-10-27T00:30'], // repeated hour: CEST, not CET
    ['2024-04-07T01:45', 'Australia/Lord_Howe', '2024-04-06T14:45'], // repeated half hour
    ['2024-10-06T02:30', 'Australia/Lord_Howe', '2024-10-05T15:30'], // first wall time after the gap
    ['2024-06-01T05:45', 'Asia/Kathmandu', '2024-06-01T00:00'],
    ['2011-12-29T23:59', 'Pacific/Apia', '2011-12-30T09:59'],
    ['2011-12-31T00:00', 'Pacific/Apia', '2011-12-30T10:00'],
    ['0001-01-01T00:00', 'UTC', '0001-01-01T00:00'],
  ])('%s in %s is %s UTC', (text, zone, expected) => {
    expect(fromLocalText(text, zone)).toBe(utc(expected));
  });

  it.each([
    ['2024-03-10T02:30', 'America/New_York'], // skipped hour
    ['2024-03-31T02:00', 'Europe/Berlin'],
    ['2024-03-31T02:59', 'Europe/Berlin'],
    ['2024-10-06T02:15', 'Australia/Lord_Howe'], // skipped half hour
    ['2011-12-30T12:00', 'Pacific/Apia'], // skipped day
    ['2023-02-30T10:00', 'UTC'], // no such date
    ['2024-01-01T24:00', 'UTC'],
    ['2024-01-01T10:60', 'UTC'],
    ['2024-01-01 10:00', 'UTC'],
    ['2024-01-01T10:00:00', 'UTC'],
    ['', 'Europe/Berlin'],
    ['', ''],
    ['garbage', ''],
    ['2023-02-30T10:00', ''], // no such date on the device either
    ['2024-01-01T24:00', ''],
  ])('refuses %j in %j', (text, zone) => {
    expect(() => fromLocalText(text, zone)).toThrow('invalid_date');
  });

  it('round-trips every wall time of a transition day', () => {
    for (let minute = 0; minute < 24 * 60; minute += 15) {
      const text = `2024-10-27T${String(Math.floor(minute / 60)).padStart(2, '0')}:${String(minute % 60).padStart(2, '0')}`;
      expect(toLocalText(fromLocalText(text, 'Europe/Berlin'), 'Europe/Berlin')).toBe(text);
    }
  });

  it('reads device-local text with an empty zone', () => {
    const expected = new Date(2024, 6, 1, 12, 34).getTime();
    expect(fromLocalText('2024-07-01T12:34', '')).toBe(expected);
  });
});

describe('exactLocalTime', () => {
  it('accepts an existing wall time', () => {
    expect(exactLocalTime('2024-03-10T03:15', 'America/New_York')).toBe(utc('2024-03-10T07:15'));
  });

  it.each([
    ['2024-03-10T02:15', 'America/New_York'],
    ['2011-12-30T08:00', 'Pacific/Apia'],
    ['2024-03-10T25:00', 'America/New_York'],
    ['2024-03-10T-1:00', 'America/New_York'],
  ])('refuses %s in %s as a drop time', (text, zone) => {
    expect(() => exactLocalTime(text, zone)).toThrow('invalid_drop_time');
  });
});
