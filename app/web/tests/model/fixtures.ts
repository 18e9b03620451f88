// Small builders for records and workspaces used across the model tests.
import type { Item, PlanEntry, PlanRecord, Workspace } from '../../src/model';
import { emptyWorkspace, SETTINGS_ID } from '../../src/model';

export const A = 'aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa';
export const B = 'bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb';
export const C = 'cccccccc-cccc-4ccc-8ccc-cccccccccccc';
export const D = 'dddddddd-dddd-4ddd-8ddd-dddddddddddd';

export function item(fields: Partial<Item> = {}): Item {
  return {
    kind: 'event',
    title: 'Dentist',
    at: Date.UTC(2025, 2, 4, 15, 30),
    hasTime: true,
    day: null,
    done: false,
    group: 'health',
    recurrence: 'none',
    createdAt: 1700000000000,
    reminders: null,
    subtasks: [],
    manualOrder: null,
    calendarOrder: null,
    listId: null,
    ...fields,
  };
}

export function task(fields: Partial<Item> = {}): Item {
  return item({ kind: 'todo', title: 'Task', at: null, hasTime: false, group: 'personal', ...fields });
}

export function allDay(day: string, fields: Partial<Item> = {}): Item {
  const [y, m, d] = day.split('-').map(Number) as [number, number, number];
  return item({ at: Date.UTC(y, m - 1, d), hasTime: false, day, ...fields });
}

export function clean(value: PlanRecord | null, rev = 3): PlanEntry {
  return { rev, base: value, value };
}

export function workspaceOf(plans: Record<string, PlanEntry>, zone?: string): Workspace {
  const workspace = emptyWorkspace();
  workspace.schema = 2;
  workspace.plans = { ...plans };
  if (zone !== undefined) workspace.plans[SETTINGS_ID] = clean({ kind: 'settings', timeZone: zone });
  return workspace;
}
