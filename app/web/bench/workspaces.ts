// Workspaces of events and tasks as `load` gives them, for the page benches: clean entries,
// a tenth of them repeating, spread over the year around `start`, the reference zone in the
// settings.
import { emptyWorkspace, newId, SETTINGS_ID, type Item, type Recurrence, type Workspace } from '../src/model';

const RECURRENCES: Recurrence[] = ['none', 'none', 'none', 'none', 'daily', 'none', 'none', 'none', 'none', 'weekly'];
const DAY = 86_400_000;
const GROUPS = ['work', 'personal', 'health', 'study'] as const;

function record(n: number, start: number): Item {
  const kind = n % 2 === 0 ? 'event' : 'todo';
  const base = {
    kind, title: `Item ${n}`, done: n % 5 === 0, group: GROUPS[n % 4]!, recurrence: RECURRENCES[n % RECURRENCES.length]!,
    createdAt: start, reminders: n % 3 === 0 ? [10, 60] : null, manualOrder: kind === 'todo' ? n : null,
    calendarOrder: null, listId: null,
    subtasks: kind === 'todo' ? [{ id: newId(), title: 'step', is_done: false }] : [],
  } as const;
  const at = start + ((n * 7919) % 365) * DAY + (n % 24) * 1_800_000;
  if (n % 10 === 7) return { ...base, at: null, hasTime: false, day: null };
  if (n % 10 === 8) {
    const day = new Date(at).toISOString().slice(0, 10);
    return { ...base, at: Date.parse(`${day}T00:00Z`), hasTime: false, day };
  }
  return { ...base, at, hasTime: true, day: null };
}

export function workspaceOf(count: number, zone = 'Europe/Berlin', start = Date.UTC(2025, 0, 1, 8)): Workspace {
  const workspace = emptyWorkspace();
  workspace.schema = 2;
  const ids = Array.from({ length: count }, newId).sort();
  for (const [n, id] of ids.entries()) {
    const value = record(n, start);
    workspace.plans[id] = { rev: n + 1, base: value, value };
  }
  workspace.plans[SETTINGS_ID] = { rev: 1, base: null, value: { kind: 'settings', timeZone: zone } };
  return workspace;
}

// A year centred on today, so that the week and month shown first hold their share.
export const aroundToday = () => Date.parse(`${new Date().toISOString().slice(0, 10)}T08:00:00Z`) - 182 * DAY;
