// Comparing records and measuring them. Records compared here come from two places that order
// their members differently: what `load` and `request` hand back lists them in byte order,
// what validation rebuilds lists them in record order, nested values (subtasks, lists, a
// note's document) included. `sameJson` sees that difference; `sameValue` and `sameRecord`
// do not, at any depth, so a merge never takes a reordered value for a change. Nothing here
// rewrites a record: what is stored and sent keeps the order it came in.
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

// Every object's members in one fixed order. The copy has no prototype, so a member named
// "__proto__" (JSON may carry one) stays a member instead of becoming the copy's prototype.
function membersSorted(_key: string, value: unknown): unknown {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return value;
  const sorted: Record<string, unknown> = Object.create(null);
  for (const key of Object.keys(value).sort()) sorted[key] = (value as Record<string, unknown>)[key];
  return sorted;
}

// The JSON text with every object's members sorted: equal for values that differ only in the
// order of members, at any depth; lists keep their order.
function orderFreeJson(value: unknown): string | undefined {
  return JSON.stringify(value, membersSorted);
}

export function sameValue(a: unknown, b: unknown): boolean {
  return orderFreeJson(a) === orderFreeJson(b);
}

// The record as merges and comparisons read it: events and tasks of the old format upgraded.
export function upgraded<T>(record: T): T {
  return (isEventOrTodo(record) ? upgradeItem(record) : record) as T;
}

export function sameRecord(a: unknown, b: unknown): boolean {
  if (a === null || a === undefined || b === null || b === undefined) return a === b;
  if (!isObject(a) || !isObject(b)) return sameValue(a, b);
  const x = upgraded(a);
  const y = upgraded(b);
  const fields = new Set([...Object.keys(x), ...Object.keys(y)]);
  for (const field of fields) {
    const left = hasOwn(x, field) ? orderFreeJson(x[field]) : undefined;
    const right = hasOwn(y, field) ? orderFreeJson(y[field]) : undefined;
    if (left !== right) return false;
  }
  return true;
}
