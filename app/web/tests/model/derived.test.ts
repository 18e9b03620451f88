// The rows, the task order, the notes, the occurrences and the sync counts a commit brings
// forward from the entries it touched, against the same made again from every entry: random commits through the
// real commit chain, each followed by the reads the screens make, so that what was kept for
// one workspace is carried into the next.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import {
  indexOccurrences, itemRows, noteRows, occurrencesOn, SETTINGS_ID, stageEdit, taskOrder,
  type Item, type PlanRecord, type Workspace,
} from '../../src/model';
import { createCommitChain } from '../../src/shell/commits';
import { openTaskCount } from '../../src/shell/Sidebar';
import { conflictsOf, hasOversizePending, pendingCount } from '../../src/sync/status';
import { dayLanes } from '../../src/views/lanes';
import { dayBlocks, dayOccurrenceCount, dayOccurrences, firstOccurrences } from '../../src/views/occurrences';
import { item, workspaceOf } from './fixtures';

const ids = Array.from({ length: 12 }, (_, n) => `${n.toString(16).padStart(8, '0')}-0000-4000-8000-000000000000`);
const DAYS = ['2025-03-03', '2025-03-04', '2025-03-05', '2025-03-10', '2025-03-30', '2025-04-04'];

const record: fc.Arbitrary<PlanRecord> = fc.oneof(
  { weight: 4, arbitrary: fc.record({
    kind: fc.constantFrom<'event' | 'todo'>('event', 'todo'),
    day: fc.constantFrom(...DAYS.slice(0, 4)),
    hour: fc.constantFrom(0, 9, 9),
    shape: fc.constantFrom('timed', 'timed', 'all-day', 'undated'),
    recurrence: fc.constantFrom<Item['recurrence']>('none', 'none', 'none', 'daily', 'weekly', 'monthly', 'yearly'),
    done: fc.boolean(),
    manualOrder: fc.option(fc.integer({ min: 0, max: 4 }), { nil: null }),
    createdAt: fc.constantFrom(0, 1),
    title: fc.constantFrom('a', 'b'),
  }).map(({ kind, day, hour, shape, ...rest }): Item => {
    const at = Date.parse(`${day}T${String(hour).padStart(2, '0')}:00Z`);
    if (shape === 'all-day') return item({ kind, at: Date.parse(`${day}T00:00Z`), hasTime: false, day, ...rest });
    if (shape === 'undated') return item({ kind, at: null, hasTime: false, day: null, ...rest });
    return item({ kind, at, hasTime: true, day: null, ...rest });
  }) },
  { weight: 1, arbitrary: fc.record({ manualOrder: fc.option(fc.integer({ min: 0, max: 2 }), { nil: null }), createdAt: fc.constantFrom(0, 1, 2) })
    .map(({ manualOrder, createdAt }) => ({ kind: 'note' as const, title: 'n', body: '', createdAt, manualOrder })) },
);

// One change inside a commit: a record staged, one removed (gone altogether when never synced),
// one removed and staged again (its entry moves to the end), or the reference zone changed.
const change = fc.oneof(
  { weight: 6, arbitrary: fc.record({ op: fc.constant('stage' as const), id: fc.constantFrom(...ids), value: record }) },
  { weight: 2, arbitrary: fc.record({ op: fc.constant('remove' as const), id: fc.constantFrom(...ids) }) },
  { weight: 2, arbitrary: fc.record({ op: fc.constant('again' as const), id: fc.constantFrom(...ids), value: record }) },
  { weight: 1, arbitrary: fc.record({ op: fc.constant('zone' as const), zone: fc.constantFrom('UTC', 'America/New_York', 'Asia/Kathmandu') }) },
  // As the sync engine does: an edit acknowledged, an entry marked in conflict or resolved.
  { weight: 2, arbitrary: fc.record({ op: fc.constantFrom('settle' as const, 'conflict' as const, 'resolve' as const), id: fc.constantFrom(...ids) }) },
);
type Change = typeof change extends fc.Arbitrary<infer T> ? T : never;

function apply(draft: Workspace, step: Change): void {
  if (step.op === 'zone') return stageEdit(draft, SETTINGS_ID, { kind: 'settings', timeZone: step.zone });
  const entry = draft.plans[step.id];
  if (step.op === 'settle' || step.op === 'conflict' || step.op === 'resolve') {
    if (!entry) return;
    if (step.op === 'settle') delete entry.pending;
    else if (step.op === 'conflict') entry.conflict = true;
    else delete entry.conflict;
    return;
  }
  // An entry in conflict takes no edit.
  if (entry?.conflict) return;
  if (step.op === 'stage') stageEdit(draft, step.id, step.value);
  else if (step.op === 'remove') {
    if (entry) stageEdit(draft, step.id, null);
  } else if (step.op === 'again') {
    delete draft.plans[step.id];
    stageEdit(draft, step.id, step.value);
  }
}

// What the screens read of a workspace, made once from the kept data and once from a copy
// that nothing was kept for.
function reads(workspace: Workspace, fresh: boolean) {
  const rows = itemRows(workspace);
  const index = fresh ? indexOccurrences(rows) : undefined;
  const days = DAYS.map((day) =>
    fresh
      ? { rows: index!.on(day), count: index!.count(day), first: index!.on(day, 2), blocks: dayLanes(index!.on(day), 'week') }
      : { rows: dayOccurrences(rows, day), count: dayOccurrenceCount(rows, day), first: firstOccurrences(rows, day, 2), blocks: dayBlocks(rows, day, 'week') },
  );
  return {
    rows, tasks: taskOrder(rows).map((row) => row.id), notes: noteRows(workspace).map((row) => row.id), days,
    open: openTaskCount(rows), pending: pendingCount(workspace), oversize: hasOversizePending(workspace),
    conflicts: conflictsOf(workspace).map(({ id }) => id),
  };
}

describe('derived data brought forward by commits', () => {
  it('equals the same made again from every entry', async () => {
    await fc.assert(
      fc.asyncProperty(
        fc.array(fc.tuple(fc.constantFrom(...ids), record), { maxLength: ids.length }),
        fc.array(fc.array(change, { minLength: 1, maxLength: 4 }), { minLength: 1, maxLength: 8 }),
        // Reads skipped after some commits: the next one then starts from data never read.
        fc.array(fc.boolean(), { minLength: 8, maxLength: 8 }),
        async (start, commits, skipped) => {
          const plans = Object.fromEntries(start.map(([id, value]) => [id, { rev: 1, base: value, value }]));
          const chain = createCommitChain<Workspace>({
            invoke: async () => 1, owner: () => 'local', workspace: workspaceOf(plans, 'Europe/Berlin'), version: 1,
          });
          reads(chain.state().workspace, false);
          for (const [n, steps] of commits.entries()) {
            await chain.commit((draft) => steps.forEach((step) => apply(draft, step)));
            const workspace = chain.state().workspace;
            if (skipped[n]) continue;
            const kept = reads(workspace, false);
            const again = reads(structuredClone(workspace), true);
            expect(kept).toEqual(again);
            // The scan the index stands for agrees as well.
            DAYS.forEach((day, i) => expect(kept.days[i]!.rows).toEqual(occurrencesOn(again.rows, day)));
          }
        },
      ),
      { numRuns: 400 },
    );
  });
});
