// The four record kinds and their validation. `validateRecord` rebuilds a record with exactly
// its known fields in a fixed order and drops everything else; equality of records is tested
// on their JSON text, so that order is part of the stored and synced format.

import { documentToText, validateDocument, type RichDocument } from './document';
import { fail } from './errors';
import { isRecordId, SETTINGS_ID } from './ids';
import { isDate, isTimeValue, utcMidnight } from './time';
import { hasOwn, isIntegerIn, isNonBlank, isObject, type JsonObject } from './values';

export const GROUPS = ['work', 'personal', 'health', 'study'] as const;
export const RECURRENCES = ['none', 'daily', 'weekly', 'monthly', 'yearly'] as const;
export const NOTE_MODES = ['local', 'system', 'cloud'] as const;
export const LIST_COLORS = ['#6366d9', '#128472', '#c65e29', '#c14278', '#2977bc'] as const;

export type Group = (typeof GROUPS)[number];
export type Recurrence = (typeof RECURRENCES)[number];
export type NoteMode = (typeof NOTE_MODES)[number];

export const MAX_ORDER = 2147483647;
export const MAX_OFFSET = 525600; // minutes in 365 days
const MAX_SETTING_TEXT = 128;

export interface Subtask {
  id: string;
  title: string;
  is_done: boolean;
}

// An event or a task ("todo").
export interface Item {
  kind: 'event' | 'todo';
  title: string;
  at: number | null;
  hasTime: boolean;
  day: string | null;
  done: boolean;
  group: Group;
  recurrence: Recurrence;
  createdAt: number;
  reminders: number[] | null;
  subtasks: Subtask[];
  manualOrder: number | null;
  calendarOrder: number | null;
  listId: number | null;
}

export interface Note {
  kind: 'note';
  title: string;
  body: string;
  createdAt: number;
  manualOrder: number | null;
  document?: RichDocument;
}

export interface TaskList {
  id: number;
  name: string;
  color: number;
  offsets: number[];
}

export interface Settings {
  kind: 'settings';
  uiLanguage?: string;
  speechLanguage?: string;
  timeZone?: string;
  theme?: string;
  noteMode?: NoteMode;
  remindersEnabled?: boolean;
  allDayHour?: number;
  defaultTodoOffsets?: number[];
  defaultEventOffsets?: number[];
  morningEnabled?: boolean;
  morningHour?: number;
  eveningEnabled?: boolean;
  eveningHour?: number;
  lists?: TaskList[];
}

export type PlanRecord = Item | Note | Settings;

// An event or task of the old payload format: no `hasTime` and only some of the fields.
export type LegacyItem = Pick<Item, 'kind'> & Partial<Omit<Item, 'kind'>> & JsonObject;

export function isEventOrTodo(value: unknown): value is Item | LegacyItem {
  return isObject(value) && (value.kind === 'event' || value.kind === 'todo');
}

// Fills the fields that an old-format item lacks. A record with `hasTime` comes back as it is.
export function upgradeItem(item: Item | LegacyItem): Item {
  if (hasOwn(item, 'hasTime')) return item as Item;
  const at = item.at ?? null;
  return {
    ...(item as JsonObject),
    hasTime: at !== null,
    day: null,
    recurrence: 'none',
    createdAt: at ?? 0,
    reminders: null,
    subtasks: [],
    manualOrder: null,
    calendarOrder: null,
    listId: null,
  } as unknown as Item;
}

function check(ok: boolean): asserts ok {
  if (!ok) fail('invalid_backup');
}

function oneOf<T extends string>(values: readonly T[], value: unknown): value is T {
  return typeof value === 'string' && (values as readonly string[]).includes(value);
}

function orderOf(value: unknown): number | null {
  check(value === null || isIntegerIn(value, 0, MAX_ORDER));
  return value as number | null;
}

// Distinct minute offsets, stored ascending.
function offsetsOf(value: unknown): number[] {
  check(Array.isArray(value));
  const list = value as unknown[];
  check(list.every((offset) => isIntegerIn(offset, 0, MAX_OFFSET)));
  const sorted = (list as number[]).slice().sort((a, b) => a - b);
  check(sorted.every((offset, i) => i === 0 || offset !== sorted[i - 1]));
  return sorted;
}

function uniqueIds(ids: unknown[]): boolean {
  return new Set(ids).size === ids.length;
}

function subtasksOf(value: unknown): Subtask[] {
  check(Array.isArray(value));
  const list = (value as unknown[]).map((subtask): Subtask => {
    check(isObject(subtask));
    const { id, title, is_done } = subtask as JsonObject;
    check(typeof id === 'string' && id !== '' && isNonBlank(title) && typeof is_done === 'boolean');
    return { id: id as string, title: title as string, is_done: is_done as boolean };
  });
  check(uniqueIds(list.map((subtask) => subtask.id)));
  return list;
}

function listsOf(value: unknown): TaskList[] {
  check(Array.isArray(value));
  const lists = (value as unknown[]).map((list): TaskList => {
    check(isObject(list));
    const { id, name, color, offsets } = list as JsonObject;
    check(isIntegerIn(id, 0, 4) && isNonBlank(name) && isIntegerIn(color, 0, 4));
    return { id: id as number, name: name as string, color: color as number, offsets: offsetsOf(offsets) };
  });
  check(uniqueIds(lists.map((list) => list.id)));
  return lists.sort((a, b) => a.id - b.id);
}

const settingText = (value: unknown) => {
  check(typeof value === 'string' && value.length <= MAX_SETTING_TEXT);
  return value;
};
const settingBoolean = (value: unknown) => {
  check(typeof value === 'boolean');
  return value;
};
const settingHour = (value: unknown) => {
  check(isIntegerIn(value, 0, 23));
  return value;
};

// The kept settings fields, in their stored order after `kind`.
const SETTINGS_FIELDS: [keyof Settings, (value: unknown) => unknown][] = [
  ['uiLanguage', settingText],
  ['speechLanguage', settingText],
  ['timeZone', settingText],
  ['theme', settingText],
  ['noteMode', (value) => {
    check(oneOf(NOTE_MODES, value));
    return value;
  }],
  ['remindersEnabled', settingBoolean],
  ['allDayHour', settingHour],
  ['defaultTodoOffsets', offsetsOf],
  ['defaultEventOffsets', offsetsOf],
  ['morningEnabled', settingBoolean],
  ['morningHour', settingHour],
  ['eveningEnabled', settingBoolean],
  ['eveningHour', settingHour],
  ['lists', listsOf],
];

function settingsRecord(value: JsonObject): Settings {
  const settings: JsonObject = { kind: 'settings' };
  for (const [field, rule] of SETTINGS_FIELDS) {
    if (hasOwn(value, field)) settings[field] = rule(value[field]);
  }
  return settings as unknown as Settings;
}

function noteRecord(value: JsonObject, title: string, createdAt: number, manualOrder: number | null): Note {
  if (!hasOwn(value, 'document')) {
    check(typeof value.body === 'string');
    return { kind: 'note', title, body: value.body as string, createdAt, manualOrder };
  }
  const document = validateDocument(value.document);
  return { kind: 'note', title, body: documentToText(document), createdAt, manualOrder, document };
}

function itemRecord(value: JsonObject, title: string, createdAt: number, manualOrder: number | null): Item {
  const { kind, at, hasTime, day, done, group, recurrence, reminders, calendarOrder, listId } = value;
  check(kind === 'event' || kind === 'todo');
  check(at === null || isTimeValue(at));
  check(typeof hasTime === 'boolean');
  check(day === null || isDate(day));
  check(isNonBlank(title));
  if (hasTime) check(at !== null && day === null);
  else check((at === null && day === null) || (day !== null && at === utcMidnight(day as string)));
  const subtasks = subtasksOf(value.subtasks);
  check(typeof done === 'boolean' && oneOf(GROUPS, group) && oneOf(RECURRENCES, recurrence));
  const offsets = reminders === null ? null : offsetsOf(reminders);
  check(calendarOrder === null || isIntegerIn(calendarOrder, 0, MAX_ORDER));
  check(listId === null || isIntegerIn(listId, 0, 4));
  return {
    kind: kind as Item['kind'],
    title,
    at: at as number | null,
    hasTime: hasTime as boolean,
    day: day as string | null,
    done: done as boolean,
    group: group as Group,
    recurrence: recurrence as Recurrence,
    createdAt,
    reminders: offsets,
    subtasks,
    manualOrder,
    calendarOrder: calendarOrder as number | null,
    listId: listId as number | null,
  };
}

// Checks and rebuilds one record; raises `invalid_backup`, or `invalid_document` for a note's
// document. Nothing of the input is changed.
export function validateRecord(id: unknown, value: unknown): { id: string; value: PlanRecord } {
  check(isRecordId(id));
  check(isObject(value));
  const input = value as JsonObject;
  if (input.kind === 'settings') {
    check(id === SETTINGS_ID);
    return { id: id as string, value: settingsRecord(input) };
  }
  check(id !== SETTINGS_ID);
  const { title, createdAt } = input;
  check(typeof title === 'string' && isTimeValue(createdAt) && hasOwn(input, 'manualOrder'));
  const manualOrder = orderOf(input.manualOrder);
  const rebuilt =
    input.kind === 'note'
      ? noteRecord(input, title as string, createdAt as number, manualOrder)
      : itemRecord(input, title as string, createdAt as number, manualOrder);
  return { id: id as string, value: rebuilt };
}
