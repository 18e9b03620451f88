// Wall times in the reference time zone. The zone rules come from the platform's date
// formatting (Intl with full ICU); one formatter per zone is made on first use and kept.
// An empty zone, or one the platform does not know, means the device's zone.

import { fail } from './errors';
import { DAY_MS, readDeviceLocalText, readUtcLocalText } from './time';

const DEVICE = '';
const formatters = new Map<string, Intl.DateTimeFormat>();

function makeFormatter(zone: string | undefined): Intl.DateTimeFormat {
  return new Intl.DateTimeFormat('en-US', {
    timeZone: zone,
    calendar: 'gregory',
    numberingSystem: 'latn',
    hourCycle: 'h23',
    era: 'short',
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
  });
}

function formatterFor(zone: string): Intl.DateTimeFormat {
  let formatter = formatters.get(zone);
  if (!formatter) {
    try {
      formatter = makeFormatter(zone === DEVICE ? undefined : zone);
    } catch {
      formatter = formatterFor(DEVICE);
    }
    formatters.set(zone, formatter);
  }
  return formatter;
}

// Throws the platform's RangeError for a zone name that its date formatting refuses.
export function checkZone(zone: string): void {
  new Intl.DateTimeFormat('en-US', { timeZone: zone });
}

// The zone itself when the platform knows it, else empty text for the device's zone.
export function knownZone(zone: string): string {
  if (zone === DEVICE) return DEVICE;
  try {
    checkZone(zone);
    return zone;
  } catch {
    return DEVICE;
  }
}

// The en-US form of the formatter, "MM/DD/YYYY AD, HH:MM": reading it is about three times
// faster than formatToParts, which stays as the fallback should a platform write it otherwise.
const US_FORM = /^(\d{2})\/(\d{2})\/(\d+)\s(AD|BC),\s(\d{2}):(\d{2})$/;

function localText(year: number, era: string, month: string, day: string, hour: string, minute: string): string {
  // An instant of the first day of year 1 that falls on 31 December of the year before in a
  // western zone reads as year 0000, not as "1" of the era before.
  const y = era === 'BC' ? 1 - year : year;
  const yearText = y < 0 ? `-${String(-y).padStart(4, '0')}` : String(y).padStart(4, '0');
  return `${yearText}-${month}-${day}T${hour}:${minute}`;
}

// YYYY-MM-DDTHH:MM of a time value in the zone.
export function toLocalText(time: number, zone: string): string {
  const formatter = formatterFor(zone);
  const match = US_FORM.exec(formatter.format(time));
  if (match) return localText(Number(match[3]), match[4]!, match[1]!, match[2]!, match[5]!, match[6]!);
  const parts: Record<string, string> = {};
  for (const part of formatter.formatToParts(time)) parts[part.type] = part.value;
  return localText(Number(parts.year), parts.era ?? 'AD', parts.month!, parts.day!, parts.hour!, parts.minute!);
}

// The instant of a wall time. A wall time that the zone skips is refused; one that it repeats
// gives its first instant. Offsets are probed a day either side, which covers every transition
// (the largest, a skipped calendar day, moves the offset by 24 hours).
export function fromLocalText(text: string, zone: string): number {
  if (zone === DEVICE) {
    const time = readDeviceLocalText(text);
    if (!Number.isFinite(time)) fail('invalid_date');
    return time;
  }
  const n = readUtcLocalText(text);
  if (!Number.isFinite(n)) fail('invalid_date');
  let best = NaN;
  for (const probe of [n - DAY_MS, n, n + DAY_MS]) {
    const offset = readUtcLocalText(toLocalText(probe, zone)) - probe;
    const candidate = n - offset;
    if (!Number.isFinite(candidate) || toLocalText(candidate, zone) !== text) continue;
    if (!(candidate >= best)) best = candidate;
  }
  if (Number.isNaN(best)) fail('invalid_date');
  return best;
}

// A drop time: the wall time must exist on that date in the zone and read back unchanged.
export function exactLocalTime(text: string, zone: string): number {
  let time: number;
  try {
    time = fromLocalText(text, zone);
  } catch {
    fail('invalid_drop_time');
  }
  if (!Number.isFinite(time) || toLocalText(time, zone) !== text) fail('invalid_drop_time');
  return time;
}
