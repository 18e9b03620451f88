// The cost of the page's two hot paths on a large and a small workspace: one commit as the
// shell runs it (deep copy, a staged change with its validation, the JSON text sent to `save`;
// the bridge and the native write are measured on the native side) and the rows of a month
// view (item rows, then the occurrences of each of 42 shown days).
import { bench, describe } from 'vitest';
import {
  emptyWorkspace, itemRows, newId, occurrencesOn, SETTINGS_ID, stageEdit, upgradeItem,
  type Item, type Recurrence, type Workspace,
} from '../src/model';

const RECURRENCES: Recurrence[] = ['none', 'none', 'none', 'none', 'daily', 'weekly', 'monthly', 'yearly'];
const START = Date.UTC(2025, 0, 1, 8);

function record(n: number): Item {
  const kind = n % 2 === 0 ? 'event' : 'todo';
  const at = START + ((n * 7919) % 365) * 86400000 + (n % 48) * 1800000;
  const base = {
    kind, title: `Item ${n}`, done: n % 5 === 0, group: 'work', recurrence: RECURRENCES[n % RECURRENCES.length]!,
    createdAt: START, reminders: n % 3 === 0 ? [10, 60] : null, manualOrder: kind === 'todo' ? n : null,
    calendarOrder: null, listId: null,
    subtasks: kind === 'todo' ? [{ id: newId(), title: 'step', is_done: false }] : [],
  } as const;
  if (n % 10 === 9) return { ...base, at: null, hasTime: false, day: null };
  if (n % 10 === 8) {
    const day = new Date(at).toISOString().slice(0, 10);
    return { ...base, at: Date.parse(`${day}T00:00Z`), hasTime: false, day };
  }
  return { ...base, at, hasTime: true, day: null };
}

// As after `load`: clean entries in ascending id order, the reference zone in the settings.
function workspaceOf(count: number): Workspace {
  const workspace = emptyWorkspace();
  workspace.schema = 2;
  const ids = Array.from({ length: count }, newId).sort();
  for (const [n, id] of ids.entries()) {
    const value = record(n);
    workspace.plans[id] = { rev: n + 1, base: value, value };
  }
  workspace.plans[SETTINGS_ID] = { rev: 1, base: null, value: { kind: 'settings', timeZone: 'Europe/Berlin' } };
  return workspace;
}

const MONTH = Array.from({ length: 42 }, (_, i) => new Date(Date.UTC(2025, 5, 1 + i)).toISOString().slice(0, 10));

for (const count of [100, 10000]) {
  describe(`${count} events and tasks`, () => {
    const workspace = workspaceOf(count);
    const ids = Object.keys(workspace.plans);
    const target = ids[Math.floor(ids.length / 2)]!;

    bench('commit: copy, stage one change, serialise', () => {
      const copy = structuredClone(workspace);
      const value = upgradeItem(copy.plans[target]!.value as Item);
      stageEdit(copy, target, { ...value, done: !value.done });
      JSON.stringify({ owner: 'local', version: 1, data: copy });
    });

    bench('item rows', () => {
      itemRows(workspace);
    });

    bench('rows of a month (42 days)', () => {
      const rows = itemRows(workspace);
      for (const day of MONTH) occurrencesOn(rows, day);
    });
  });
}
