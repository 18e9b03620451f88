// Comparing records and measuring them. Records compared here come from two places that order
// their fields differently: what `load` and `request` hand back lists members in byte order,
// what validation rebuilds lists them in record order. `sameJson` sees that difference;
// `sameRecord` forgives it for top-level fields only.
import { isEventOrTodo, upgradeItem } from '../model';
import { hasOwn, isObject } from '../model/values';

export const MAX_RECORD_BYTES = 1048576;

const encoder = new TextEncoder();

export function utf8Length(text: string): number {
  return encoder.encode(text).length;
}

export function isOversize(record: unknown): boolean {
  const text = JSON.stringify(record ?? null);
  // Three bytes per UTF-16 unit is the most UTF-8 can take, so short texts need no encoding.
  if (text.length * 3 <= MAX_RECORD_BYTES) return false;
  return utf8Length(text) > MAX_RECORD_BYTES;
}

export function sameJson(a: unknown, b: unknown): boolean {
  return JSON.stringify(a) === JSON.stringify(b);
}

// The record as merges and comparisons read it: events and tasks of the old format upgraded.
export function upgraded<T>(record: T): T {
  return (isEventOrTodo(record) ? upgradeItem(record) : record) as T;
}

export function sameRecord(a: unknown, b: unknown): boolean {
  if (a === null || a === undefined || b === null || b === undefined) return a === b;
  if (!isObject(a) || !isObject(b)) return sameJson(a, b);
  const x = upgraded(a);
  const y = upgraded(b);
  const fields = new Set([...Object.keys(x), ...Object.keys(y)]);
  for (const field of fields) {
    const left = hasOwn(x, field) ? JSON.stringify(x[field]) : undefined;
    const right = hasOwn(y, field) ? JSON.stringify(y[field]) : undefined;
    if (left !== right) return false;
  }
  return true;
}
