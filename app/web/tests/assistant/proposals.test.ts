import { describe, expect, it } from 'vitest';
import { editorFromProposal, proposalsOf, proposalTitle, readProposal, type Proposal } from '../../src/assistant/proposals';
import { saveItem, type Workspace } from '../../src/model';
import { A, allDay, B, clean, item, task, workspaceOf } from '../model/fixtures';

const NOW = Date.UTC(2025, 5, 1, 8);
const BERLIN = 'Europe/Berlin';
const proposal = (tool: string, args: Record<string, unknown> = {}): Proposal => ({ tool, arguments: args });
const copy = (workspace: Workspace): Workspace => structuredClone(workspace);

describe('readProposal', () => {
  it('adds an event at 09:00 on the given date in the reference zone', () => {
    const workspace = workspaceOf({}, BERLIN);
    const read = readProposal(proposal('add_event', { title: 'Review', date: '2025-03-04' }), workspace, copy(workspace), NOW);
    expect(read.id).toBe('');
    expect(read.remove).toBe(false);
    expect(read.plan).toMatchObject({
      kind: 'event', title: 'Review', group: 'personal', done: false,
      at: Date.UTC(2025, 2, 4, 8), hasTime: true, day: null, createdAt: NOW,
    });
    const fields = editorFromProposal(read, workspace);
    expect(fields).toMatchObject({ id: '', snapshot: '', date: '2025-03-04T09:00', allDay: false, isTask: false });
  });

  it('keeps an all-day task all-day on the new date when only due_date is given', () => {
    const workspace = workspaceOf({ [A]: clean(task({ at: Date.UTC(2025, 2, 4), day: '2025-03-04', title: 'Pay rent' })) }, BERLIN);
    const read = readProposal(proposal('edit_todo', { target_id: A, due_date: '2025-03-09' }), workspace, copy(workspace), NOW);
    expect(read.plan).toMatchObject({ title: 'Pay rent', day: '2025-03-09', at: Date.UTC(2025, 2, 9), hasTime: false });
    const fields = editorFromProposal(read, workspace);
    expect(fields).toMatchObject({ id: A, allDay: true, date: '2025-03-09', isTask: true });
    expect(fields.snapshot).toBe(JSON.stringify(workspace.plans[A]!.value));
  });

  it.each([
    ['clear_date makes the item undated', { clear_date: true }, { at: null, hasTime: false, day: null }],
    ['clear_time moves a timed event to 09:00', { clear_time: true }, { at: Date.UTC(2025, 2, 4, 8), hasTime: true }],
    ['a new time keeps the date', { time: '18:15' }, { at: Date.UTC(2025, 2, 4, 17, 15), hasTime: true }],
    ['no date or time keeps the stored instant', { title: 'Dentist (moved)' }, { at: Date.UTC(2025, 2, 4, 15, 30), title: 'Dentist (moved)' }],
    ['is_done sets the completion', { is_done: true }, { done: true }],
    ['a non-boolean is_done keeps the completion', { is_done: 'yes' }, { done: false }],
  ])('edit_event: %s', (_name, args, expected) => {
    const workspace = workspaceOf({ [A]: clean(item()) }, BERLIN);
    const read = readProposal(proposal('edit_event', { target_id: A, ...args }), workspace, copy(workspace), NOW);
    expect(read.plan).toMatchObject({ group: 'health', createdAt: item().createdAt, ...expected });
  });

  it('gives an all-day event a time at that hour of the zone, not its stored UTC midnight', () => {
    const workspace = workspaceOf({ [A]: clean(allDay('2025-03-04')) }, BERLIN);
    const read = readProposal(proposal('edit_event', { target_id: A, time: '00:00' }), workspace, copy(workspace), NOW);
    expect(read.plan).toMatchObject({ at: Date.UTC(2025, 2, 3, 23), hasTime: true, day: null });
  });

  it('marks a deletion and reads its target', () => {
    const workspace = workspaceOf({ [A]: clean(task()) });
    const read = readProposal(proposal('delete_todo', { target_id: A }), workspace, copy(workspace), NOW);
    expect(read).toMatchObject({ id: A, remove: true, plan: { kind: 'todo', title: 'Task' } });
  });

  const stored = () => workspaceOf({ [A]: clean(item()), [B]: clean(task()) }, BERLIN);
  it.each([
    ['an unknown verb', proposal('move_event', { target_id: A }), 'invalid'],
    ['an unknown kind', proposal('edit_note', { target_id: A }), 'invalid'],
    ['a tool without a kind', proposal('add', { title: 'x' }), 'invalid'],
    ['an add with a target', proposal('add_event', { target_id: A, title: 'x', date: '2025-03-04' }), 'stale'],
    ['an edit of a missing record', proposal('edit_event', { target_id: 'nope' }), 'stale'],
    ['an edit without a target', proposal('edit_event', { title: 'x' }), 'stale'],
    ['an edit of the other kind', proposal('edit_todo', { target_id: A }), 'stale'],
    ['a delete of the other kind', proposal('delete_event', { target_id: B }), 'stale'],
    ['an add without a title', proposal('add_todo', { due_date: '2025-03-04' }), 'invalid'],
    ['an empty title', proposal('edit_event', { target_id: A, title: '' }), 'invalid'],
    ['a malformed date', proposal('add_event', { title: 'x', date: '2025-3-4' }), 'invalid_date'],
    ['a skipped wall time', proposal('add_event', { title: 'x', date: '2025-03-30', time: '02:30' }), 'invalid_date'],
  ])('refuses %s', (_name, given, code) => {
    const workspace = stored();
    expect(() => readProposal(given, workspace, copy(workspace), NOW)).toThrow(code);
  });

  it('refuses a record that changed after the request, or is in conflict', () => {
    const snapshot = stored();
    const changed = stored();
    changed.plans[A] = clean(item({ title: 'Dentist at noon' }));
    expect(() => readProposal(proposal('edit_event', { target_id: A, title: 'y' }), changed, snapshot, NOW)).toThrow('stale');
    const conflicted = stored();
    conflicted.plans[A] = { ...conflicted.plans[A]!, conflict: true };
    expect(() => readProposal(proposal('delete_event', { target_id: A }), conflicted, copy(conflicted), NOW)).toThrow('stale');
  });

  it('reads a title of blanks into the editor, whose save then refuses it', () => {
    const workspace = stored();
    const read = readProposal(proposal('edit_event', { target_id: A, title: '   ' }), workspace, copy(workspace), NOW);
    expect(read.plan.title).toBe('   ');
    expect(editorFromProposal(read, workspace).title).toBe('   ');
  });

  it('reads an undated task proposal that the editor saves as a new record', () => {
    const workspace = workspaceOf({}, BERLIN);
    const read = readProposal(proposal('add_todo', { title: 'Buy milk', is_done: false }), workspace, copy(workspace), NOW);
    const fields = editorFromProposal(read, workspace);
    expect(fields).toMatchObject({ id: '', date: '', isTask: true, group: 'personal' });
    expect(saveItem(workspace, fields, NOW)).toBe(true);
    expect(Object.values(workspace.plans).map((entry) => entry.value)).toContainEqual(
      expect.objectContaining({ kind: 'todo', title: 'Buy milk', at: null }),
    );
  });
});

describe('proposal list and titles', () => {
  it('keeps every element, a malformed one with no tool or no arguments, and reads none of them', () => {
    const read = proposalsOf([{ tool: 'add_event' }, { tool: 3 }, null, 'x', { tool: 'delete_todo', arguments: [1] },
      { tool: 'delete_todo', arguments: { target_id: A } }]);
    expect(read).toEqual([
      { tool: 'add_event', arguments: {} },
      { tool: '', arguments: {} },
      { tool: '', arguments: {} },
      { tool: '', arguments: {} },
      { tool: 'delete_todo', arguments: {} },
      { tool: 'delete_todo', arguments: { target_id: A } },
    ]);
    const workspace = workspaceOf({ [A]: clean(task()) }, BERLIN);
    for (const malformed of read.slice(0, 5)) expect(() => readProposal(malformed, workspace, copy(workspace), NOW)).toThrow();
    expect(proposalsOf(undefined)).toEqual([]);
    expect(proposalsOf({ tool: 'add_event' })).toEqual([]);
  });

  it.each([
    ['its own title', proposal('edit_event', { target_id: A, title: 'New' }), 'New'],
    ["the target's title in the snapshot", proposal('delete_event', { target_id: A }), 'Dentist'],
    ['empty for an unknown target', proposal('delete_event', { target_id: B }), ''],
  ])('a button shows %s', (_name, given, title) => {
    expect(proposalTitle(given, workspaceOf({ [A]: clean(item()) }))).toBe(title);
  });
});
