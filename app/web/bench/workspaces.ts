// Workspaces of events and tasks as `load` gives them, for the page benches: clean entries,
// a tenth of them repeating, spread over the year around `start`, the reference zone in the
// settings.
import { emptyWorkspace, newId, SETTINGS_ID, type Item, type Note, type Recurrence, type Workspace } from '../src/model';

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

// The planner as the input benches open it: `count` events and tasks (half of each) around
// today, `notes` notes, and a few events of their own in the early hours of yesterday, today
// and tomorrow, where no other record starts, so that each stands alone in the week view:
// "Bench event" ones to save and delete, and "Bench drop" at 06:00 to move between days.
export const BENCH_DROP = 'Bench drop';
export const benchEventTitle = (day: number, hour: number) => `Bench event ${day + 1}-${hour}`;

export function plannerWorkspace(count: number, notes: number): Workspace {
  const today = Date.parse(`${new Date().toISOString().slice(0, 10)}T00:00:00Z`);
  const workspace = workspaceOf(count, 'UTC', aroundToday());
  // Tasks never ordered by hand, as a list starts: the first drop orders it.
  for (const entry of Object.values(workspace.plans)) {
    if (entry.value?.kind === 'todo') {
      const value = { ...entry.value, manualOrder: null };
      entry.base = value;
      entry.value = value;
    }
  }
  const add = (value: Item | Note) => {
    const id = newId();
    workspace.plans[id] = { rev: 1, base: value, value };
  };
  const event = (title: string, at: number): Item => ({
    kind: 'event', title, at, hasTime: true, day: null, done: false, group: 'work', recurrence: 'none',
    createdAt: today, reminders: null, subtasks: [], manualOrder: null, calendarOrder: null, listId: null,
  });
  for (const day of [-1, 0, 1]) {
    for (let hour = 1; hour <= 5; hour++) add(event(benchEventTitle(day, hour), today + day * DAY + hour * 3_600_000));
  }
  add(event(BENCH_DROP, today + 6 * 3_600_000));
  for (let n = 0; n < notes; n++) {
    add({ kind: 'note', title: `Note ${n}`, body: `Body of note ${n}`, createdAt: today - n * 60_000, manualOrder: n });
  }
  return workspace;
}
