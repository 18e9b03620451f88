import { describe, expect, it } from 'vitest';
import { sendPlannerExport, type ExportDeps } from '../../src/backup/export-email';
import { clean, task, workspaceOf, A } from '../model/fixtures';

function deps(answer: () => unknown, hooks: { afterTail?: () => void; duringRequest?: () => void } = {}) {
  let owner = 'acct';
  const bodies: Record<string, unknown>[] = [];
  const value: ExportDeps = {
    owner: () => owner,
    workspaceNow: () => workspaceOf({ [A]: clean(task()) }),
    saveChainTail: async () => hooks.afterTail?.(),
    request: async (_action, body) => {
      bodies.push(body as Record<string, unknown>);
      hooks.duringRequest?.();
      return answer();
    },
  };
  return { value, bodies, switchOwner: () => (owner = 'other') };
}

describe('sendPlannerExport', () => {
  it.each<[string, () => unknown, string]>([
    ['an answer without ok true', () => ({ ok: 'yes' }), 'Could not send the export. Try again.'],
    ['a null answer', () => null, 'Could not send the export. Try again.'],
    ['the bare code validation', () => Promise.reject('validation'), 'Check the email address and file format.'],
    ['a page error holding the code', () => Promise.reject(new Error('validation')), 'Could not send the export. Try again.'],
    ['the bare code planner_export_too_large', () => Promise.reject('planner_export_too_large'),
      'This export is too large for email. Save the backup to a file instead.'],
    ['offline', () => Promise.reject('offline'), 'Could not send the export. Try again.'],
  ])('reports %s', async (_, answer, status) => {
    const outcome = await sendPlannerExport(deps(answer).value, null, 'a@example.test', 'csv');
    expect(outcome).toMatchObject({ kind: 'failed', status });
  });

  it('keeps the failed export for a retry only under the same owner, recipient and format', async () => {
    const run = deps(() => Promise.reject('offline'));
    const first = await sendPlannerExport(run.value, null, 'a@example.test', 'csv');
    if (first.kind !== 'failed') throw new Error('expected a failure');
    await sendPlannerExport(run.value, first.pending, 'a@example.test', 'csv');
    await sendPlannerExport(run.value, first.pending, 'b@example.test', 'csv');
    await sendPlannerExport(run.value, { ...first.pending, owner: 'before' }, 'a@example.test', 'csv');
    const ids = run.bodies.map((body) => body.requestId);
    expect(ids[1]).toBe(ids[0]);
    expect(new Set(ids).size).toBe(3);
  });

  it('drops the attempt when the owner changed while queued saves settled, sending nothing', async () => {
    const run = deps(() => ({ ok: true }), { afterTail: () => run.switchOwner() });
    expect(await sendPlannerExport(run.value, null, 'a@example.test', 'csv')).toEqual({ kind: 'dropped' });
    expect(run.bodies).toEqual([]);
  });

  it('drops the outcome when the owner changed while the service answered', async () => {
    const run = deps(() => Promise.reject('validation'), { duringRequest: () => run.switchOwner() });
    expect(await sendPlannerExport(run.value, null, 'a@example.test', 'csv')).toEqual({ kind: 'dropped' });
  });
});
