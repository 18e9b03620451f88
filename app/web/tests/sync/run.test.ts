import { describe, expect, it } from 'vitest';
import { newId, stageEdit, type Workspace } from '../../src/model';
import { createSyncEngine, resolveConflict, syncStatus, toggleSync, type SyncHost } from '../../src/sync';
import { A, ASSET, B, note, richDoc, task } from './fixtures';
import { createDevice, sortKeys, SyncService, type Device } from './service';

const OTHER_ASSET = 'f0f0f0f0-0000-4000-8000-000000000002';

// A service that already holds some records, and a device signed in to it.
function setup(options: { records?: number; enabled?: boolean; workspace?: Partial<Workspace> } = {}) {
  const service = new SyncService();
  service.accountEnabled = options.enabled ?? true;
  for (let i = 0; i < (options.records ?? 0); i++) {
    const id = `00000000-0000-4000-8000-${String(i + 100).padStart(12, '0')}`;
    service.records.set(id, { rev: ++service.counter, value: task({ title: `r${i}` }) as never });
  }
  const workspace = { plans: {}, cursor: 0, enabled: false, notes: [], flight: [], schema: 2, ...options.workspace } as Workspace;
  const device = createDevice(service, { workspace });
  return { service, device };
}

const actions = (service: SyncService) => service.requests.map((r) => r.action);
const edit = (device: Device, id: string, value: Parameters<typeof stageEdit>[2]) => device.commit((d) => stageEdit(d, id, value));

describe('the enabling exchange', () => {
  it.each<[string, boolean, boolean, boolean]>([
    ['agreeing asks the service to enable sync', true, false, true],
    ['an account that already syncs enables this device', false, true, true],
    ['an account that does not sync ends the run quietly', false, false, false],
  ])('%s', async (_, enroll, accountEnabled, enabled) => {
    const { service, device } = setup({ records: 2, enabled: accountEnabled, workspace: { enroll } });
    await device.sync(true);
    expect(service.requests[1]).toEqual({ action: 'sync_full', body: { consent: 2, cursor: 0, edits: [], enable: enroll, owner: 'owner-1' } });
    expect(device.workspace().enabled).toBe(enabled);
    expect(Object.keys(device.workspace().plans)).toHaveLength(enabled ? 2 : 0);
    if (enabled) expect(device.workspace().enroll).toBe(false);
    expect(device.events).toEqual([['sync_start'], enabled ? ['sync_success'] : ['sync_failure', 'unavailable']]);
    expect(device.engine.status()).toMatchObject({ syncing: false, online: true, error: '' });
    if (!enabled) expect(device.saves).toBe(0);
  });
});

describe('exchanges', () => {
  it('pages rows with `more`, sending each new cursor', async () => {
    const { service, device } = setup({ records: 7, workspace: { enabled: true } });
    service.pageSize = 3;
    await device.sync();
    expect(service.requests.filter((r) => r.action === 'sync_full').map((r) => r.body.cursor)).toEqual([0, 3, 6]);
    expect(service.requests[1]!.body).toEqual({ consent: 2, cursor: 0, edits: [], owner: 'owner-1' });
    expect(Object.keys(device.workspace().plans)).toHaveLength(7);
    expect(device.workspace()).toMatchObject({ cursor: 7, more: false, lastSync: 1_800_000_000_000 });
  });

  it('makes at most 16 exchanges per run and drains the rest in later runs', async () => {
    const { service, device } = setup({ records: 20, workspace: { enabled: true } });
    service.pageSize = 1;
    await device.sync(true);
    expect(actions(service).filter((a) => a === 'sync_full')).toHaveLength(16);
    expect(device.workspace().more).toBe(true);
    expect(device.events.at(-1)).toEqual(['sync_failure', 'pending']);
    await device.sync(true);
    expect(Object.keys(device.workspace().plans)).toHaveLength(20);
    expect(device.events.at(-1)).toEqual(['sync_success']);
  });

  it('sends pending records in batches of 25 and acknowledges them', async () => {
    const { service, device } = setup({ workspace: { enabled: true } });
    await device.commit((d) => {
      for (let i = 0; i < 26; i++) stageEdit(d, newId(), task({ title: `t${i}` }));
    });
    await device.sync();
    const sent = service.requests.filter((r) => r.action === 'sync_full').map((r) => (r.body.edits as unknown[]).length);
    expect(sent).toEqual([25, 1]);
    expect(syncStatus(device.workspace(), device.engine.status()).pending).toBe(0);
    expect(service.live()).toEqual(Object.fromEntries(Object.entries(device.workspace().plans).map(([id, e]) => [id, e.value])));
  });

  it('a reply that brings nothing new is not applied: nothing saved, not even its cursor', async () => {
    const { service, device } = setup({ records: 1, workspace: { enabled: true } });
    await device.sync();
    const saves = device.saves;
    const handle = service.handle.bind(service);
    service.handle = (action, body) => ({ ...(handle(action, body) as object), cursor: 99 });
    await device.sync();
    expect(device.saves).toBe(saves);
    expect(device.workspace().cursor).toBe(1);
    expect(device.engine.status().online).toBe(true);
  });

  it('an edit made while its earlier edit is in flight stays pending on the acknowledged revision', async () => {
    const { service, device } = setup({ workspace: { enabled: true } });
    await edit(device, A, task({ title: 'first' }));
    device.requestHook = async (action) => {
      if (action !== 'sync_full' || device.workspace().flight.length === 0) return;
      device.requestHook = undefined;
      await edit(device, A, task({ title: 'second' }));
    };
    await device.sync();
    const sent = service.requests.filter((r) => r.action === 'sync_full').map((r) => r.body.edits);
    expect(sent).toEqual([
      [expect.objectContaining({ id: A, base: 0, value: expect.objectContaining({ title: 'first' }) })],
      [expect.objectContaining({ id: A, base: 1, value: expect.objectContaining({ title: 'second' }) })],
    ]);
    expect(service.records.get(A)).toMatchObject({ rev: 2, value: { title: 'second' } });
    expect(device.workspace().plans[A]).toEqual({ rev: 2, base: task({ title: 'second' }), value: task({ title: 'second' }) });
  });

  it.each([true, false])('a batch whose answer was lost is resent unchanged and settles once (idempotent service: %s)', async (idempotent) => {
    const { service, device } = setup({ workspace: { enabled: true } });
    service.idempotent = idempotent;
    await edit(device, A, task({ title: 'once' }));
    device.fail('lose', 'offline', 'sync_full');
    await device.sync(true);
    expect(device.engine.status()).toMatchObject({ online: false, error: 'Could not complete. Check your connection and input.' });
    expect(device.events.at(-1)).toEqual(['sync_failure', 'network']);
    const frozen = structuredClone(device.workspace().flight);
    expect(frozen).toHaveLength(1);
    await device.sync(true);
    expect((service.requests.filter((r) => r.action === 'sync_full')[1]!.body.edits as unknown[])).toEqual(sortKeys(frozen));
    expect(service.counter).toBe(1);
    expect(device.workspace().plans[A]).toMatchObject({ rev: 1, value: task({ title: 'once' }) });
    expect(device.workspace().plans[A]!.pending).toBeUndefined();
    expect(device.engine.status()).toMatchObject({ online: true, error: '' });
  });

  it.each<[string, () => unknown, string, string]>([
    ['no answer', () => { throw 'offline'; }, 'network', 'Could not complete. Check your connection and input.'],
    ['an expired session', () => { throw 'unauthorized'; }, 'unauthorized', 'Session expired. Sign out and sign in again.'],
    ['sync switched off at the service', () => ({ enabled: false, rows: [] }), 'unavailable', 'Could not complete. Check your connection and input.'],
    ['a reply without rows', () => ({ enabled: true, cursor: 3 }), 'unknown', 'Could not complete. Check your connection and input.'],
    ['an edit neither acknowledged nor refused', () => ({ enabled: true, ack: [], rows: [], conflicts: [], cursor: 0, more: false }), 'unknown',
      'Could not complete. Check your connection and input.'],
  ])('a failed exchange (%s) leaves the workspace and the frozen batch, and reports', async (_, answer, reason, message) => {
    const { service, device } = setup({ workspace: { enabled: true } });
    await edit(device, A, task());
    const before = device.workspace();
    const handle = service.handle.bind(service);
    service.handle = (action, body) => (action === 'sync_full' ? answer() : handle(action, body));
    await device.sync(true);
    expect(device.events).toEqual([['sync_start'], ['sync_failure', reason]]);
    expect(device.engine.status()).toMatchObject({ syncing: false, online: false, error: message });
    expect(device.workspace().plans).toEqual(before.plans);
    expect(device.workspace().flight).toEqual([expect.objectContaining({ id: A, op: before.plans[A]!.pending })]);
  });
});

describe('conflicts through the service', () => {
  it('a record deleted elsewhere while changed here can be kept as a copy that reaches every device', async () => {
    const service = new SyncService();
    service.accountEnabled = true;
    const empty = () => ({ plans: {}, cursor: 0, enabled: true, notes: [], flight: [], schema: 2 }) as Workspace;
    const here = createDevice(service, { workspace: empty() });
    const there = createDevice(service, { workspace: empty() });
    await edit(here, A, task({ title: 'Plan' }));
    await here.sync();
    await there.sync();
    await edit(there, A, null);
    await there.sync();
    await edit(here, A, task({ title: 'Plan, revised' }));
    await here.sync(true);
    expect(here.workspace().plans[A]).toMatchObject({ rev: 2, base: null, value: task({ title: 'Plan, revised' }), conflict: true });
    expect(syncStatus(here.workspace(), here.engine.status()).conflicts.map((c) => c.id)).toEqual([A]);
    expect(here.events.at(-1)).toEqual(['sync_failure', 'pending']);
    await here.commit((d) => resolveConflict(d, A, true));
    await here.sync();
    await there.sync();
    const copy = here.workspace().restoredIDs![A]!;
    for (const device of [here, there]) {
      expect(Object.keys(device.workspace().plans)).toEqual([copy]);
      expect(device.workspace().plans[copy]!.value).toMatchObject({ title: 'Plan, revised' });
    }
    expect(here.workspace().deleted).toEqual({ [A]: 2 });
  });

  it('a remote title change and a local completion of the same task both reach the service', async () => {
    const service = new SyncService();
    service.accountEnabled = true;
    const empty = () => ({ plans: {}, cursor: 0, enabled: true, notes: [], flight: [], schema: 2 }) as Workspace;
    const here = createDevice(service, { workspace: empty() });
    const there = createDevice(service, { workspace: empty() });
    await edit(here, A, task({ title: 'Call' }));
    await here.sync();
    await there.sync();
    await edit(there, A, task({ title: 'Call mum' }));
    await there.sync();
    await edit(here, A, task({ title: 'Call', done: true }));
    await here.sync();
    await there.sync();
    expect(service.records.get(A)!.value).toMatchObject({ title: 'Call mum', done: true });
    for (const device of [here, there]) expect(device.workspace().plans[A]).toMatchObject({ rev: 3, value: { title: 'Call mum', done: true } });
  });
});

describe('when a run does nothing', () => {
  it.each<[string, Partial<SyncHost>, Partial<Workspace>]>([
    ['signed out', { owner: () => 'local' }, {}],
    ['paused, even when asked', {}, { auto: false }],
    ['busy', { busy: () => true }, {}],
    ['the window is stale', { state: () => ({ workspace: { enabled: true } as Workspace, stale: true }) }, {}],
  ])('%s', async (_, host, workspace) => {
    const calls: string[] = [];
    const events: string[] = [];
    const engine = createSyncEngine({
      commit: async () => true,
      tail: async () => undefined,
      state: () => ({ workspace: { plans: {}, cursor: 0, enabled: true, notes: [], flight: [], ...workspace }, stale: false }),
      request: async (_o, action) => void calls.push(action),
      openChannel: () => ({ id: 'c', close() {} }),
      track: (event) => void events.push(event),
      owner: () => 'owner-1',
      busy: () => false,
      now: () => 0,
      ...host,
    });
    await engine.run(true);
    expect(calls).toEqual([]);
    expect(events).toEqual([]);
    expect(engine.status().syncing).toBe(false);
  });

  it('a second run while one is going does nothing', async () => {
    const { service, device } = setup({ records: 1, workspace: { enabled: true } });
    await Promise.all([device.sync(), device.sync()]);
    expect(actions(service)).toEqual(['catalog', 'sync_full']);
  });
});

describe('the rich exchange and attachments', () => {
  const staged = (id: string) => ({ id, name: `${id.slice(-1)}.png`, image: true, data: 'iVBORw0KGgo=' });

  it('switches to version 3 when the catalog says so; a rich note shown deleted on version 2 comes back', async () => {
    const { service, device } = setup({ workspace: { enabled: true } });
    service.records.set(A, { rev: ++service.counter, value: note({ document: richDoc() }) as never });
    service.records.set(B, { rev: ++service.counter, value: task() as never });
    await device.sync();
    expect(device.workspace().deleted).toEqual({ [A]: 1 });
    service.richVersion = 3;
    await device.sync();
    expect(actions(service).slice(2)).toEqual(['catalog', 'sync_rich']);
    expect(service.requests.at(-1)!.body).toMatchObject({ consent: 3, cursor: 0 });
    expect(device.workspace()).toMatchObject({ wireVersion: 3, cursor: 2, deleted: {} });
    expect(device.workspace().plans[A]!.value).toMatchObject({ document: expect.anything() });
    await device.sync();
    expect(actions(service).at(-1)).toBe('sync_rich'); // no catalog once on version 3
  });

  it('uploads the referred staged attachments with progress before the note that needs them is sent', async () => {
    const { service, device } = setup({ workspace: { enabled: true, wireVersion: 3, assets: { [ASSET]: staged(ASSET), [OTHER_ASSET]: staged(OTHER_ASSET) } } });
    await edit(device, A, note({ document: richDoc(ASSET) }));
    await device.sync(true);
    expect(actions(service)).toEqual(['note_file_upload', 'sync_rich']);
    expect(service.requests[0]!.body).toEqual(staged(ASSET));
    expect(device.progress).toEqual([[40, 40, 100]]);
    expect(device.events).toEqual([['sync_start'], ['attachment_start'], ['attachment_success'], ['sync_success']]);
    expect(Object.keys(device.workspace().assets!)).toEqual([OTHER_ASSET]);
    expect(service.records.get(A)!.value).toMatchObject({ kind: 'note', document: expect.anything() });
    expect(device.engine.status()).toMatchObject({ upload: null, uploadError: '' });
  });

  it('a failed upload keeps the file and the note on this device; the exchanges still run', async () => {
    const { service, device } = setup({ workspace: { enabled: true, wireVersion: 3, assets: { [ASSET]: staged(ASSET) } } });
    await edit(device, A, note({ document: richDoc(ASSET) }));
    await edit(device, B, task());
    device.fail('before', 'note_files_limit', 'note_file_upload');
    await device.sync(true);
    expect(device.engine.status()).toMatchObject({ upload: null, uploadError: 'note_files_limit', online: true });
    expect(device.events).toEqual([['sync_start'], ['attachment_start'], ['attachment_failure', 'invalid'], ['sync_failure', 'invalid']]);
    expect(service.records.has(B)).toBe(true);
    expect(service.records.has(A)).toBe(false);
    expect(device.workspace().assets).toHaveProperty(ASSET);
    await device.sync(true);
    expect(service.records.has(A)).toBe(true);
    expect(device.engine.status().uploadError).toBe('');
  });

  it('a failed upload among several: the files sent before it are not sent again, the rest go on the next run, each once', async () => {
    const ids = [ASSET, OTHER_ASSET, 'f0f0f0f0-0000-4000-8000-000000000003'];
    const doc = richDoc();
    for (const id of ids) doc.doc.content!.push({ type: 'image', attrs: { assetId: id, name: 'cat.png' } });
    const { service, device } = setup({ workspace: { enabled: true, wireVersion: 3, assets: Object.fromEntries(ids.map((id) => [id, staged(id)])) } });
    await edit(device, A, note({ document: doc }));
    const sent: string[] = [];
    let uploads = 0;
    device.requestHook = (action) => {
      if (action !== 'note_file_upload') return;
      if (++uploads === 2) throw 'offline';
    };
    const handle = service.handle.bind(service);
    service.handle = (action, body) => {
      if (action === 'note_file_upload') sent.push(String(body.id));
      return handle(action, body);
    };
    await device.sync(true);
    expect(sent).toEqual([ids[0]]);
    expect(Object.keys(device.workspace().assets!).sort()).toEqual([ids[1], ids[2]].sort());
    expect(service.records.has(A)).toBe(false);
    await device.sync(true);
    expect(sent).toEqual(ids);
    expect(device.workspace().assets).toEqual({});
    expect(service.records.has(A)).toBe(true);
  });

  it('a change of account clears the error texts and the upload', async () => {
    const { service, device } = setup({ workspace: { enabled: true, wireVersion: 3, assets: { [ASSET]: staged(ASSET) } } });
    await edit(device, A, note({ document: richDoc(ASSET) }));
    device.fail('before', 'note_files_limit', 'note_file_upload');
    service.handle = () => {
      throw 'offline';
    };
    await device.sync();
    expect(device.engine.status()).toMatchObject({ online: false, uploadError: 'note_files_limit' });
    device.engine.clearAccount();
    expect(device.engine.status()).toEqual({ syncing: false, online: true, error: '', upload: null, uploadError: '' });
  });

  it('an upload whose account changed meanwhile ends the run without touching the workspace', async () => {
    const { service, device } = setup({ workspace: { enabled: true, wireVersion: 3, assets: { [ASSET]: staged(ASSET) } } });
    await edit(device, A, note({ document: richDoc(ASSET) }));
    const saves = device.saves;
    device.requestHook = (action) => void (action === 'note_file_upload' && device.signOut());
    await device.sync(true);
    expect(actions(service)).toEqual([]);
    expect(device.saves).toBe(saves);
    expect(device.events).toEqual([['sync_start'], ['attachment_start'], ['attachment_failure', 'unauthorized']]);
    expect(device.engine.status()).toMatchObject({ syncing: false, upload: null });
  });
});

describe('status and the enable button', () => {
  it('an oversize record stays pending, is counted and flagged', async () => {
    const { device } = setup({ workspace: { enabled: true } });
    await edit(device, A, note({ body: 'x'.repeat(1048577) }));
    await edit(device, B, task());
    await device.sync(true);
    const status = syncStatus(device.workspace(), device.engine.status());
    expect(status).toMatchObject({ pending: 1, oversize: true, active: true, conflicts: [] });
    expect(device.events.at(-1)).toEqual(['sync_failure', 'pending']);
  });

  it.each<[string, Partial<Workspace>, { auto: boolean; enroll: boolean }]>([
    ['agreeing on an account without sync', { enabled: false }, { auto: true, enroll: true }],
    ['pausing an active device', { enabled: true }, { auto: false, enroll: false }],
    ['resuming a paused device', { enabled: true, auto: false }, { auto: true, enroll: false }],
    ['resuming a paused device that never enabled', { enabled: false, auto: false }, { auto: true, enroll: true }],
  ])('toggleSync: %s', (_, fields, expected) => {
    const workspace = { plans: {}, cursor: 0, enabled: false, notes: [], flight: [], ...fields } as Workspace;
    toggleSync(workspace);
    expect(workspace).toMatchObject(expected);
  });
});

describe('an upload answered after the account changed', () => {
  it('records a cancelled upload, keeps the file staged, ends the run and ignores late progress', async () => {
    let owner = 'owner-1';
    const calls: string[] = [];
    const events: unknown[][] = [];
    let progress: ((message: unknown) => void) | undefined;
    const workspace = {
      plans: { [A]: { rev: 1, base: null, value: note({ document: richDoc(ASSET) }), pending: 'op' } },
      cursor: 0, enabled: true, notes: [], flight: [], schema: 2, wireVersion: 3,
      assets: { [ASSET]: { id: ASSET, name: 'cat.png', image: true, data: 'iVBOR' } },
    } as Workspace;
    let commits = 0;
    const engine = createSyncEngine({
      commit: async () => {
        commits += 1;
        return true;
      },
      tail: async () => undefined,
      state: () => ({ workspace, stale: false }),
      request: async (_o, action) => {
        calls.push(action);
        progress?.(55);
        owner = 'owner-2';
        return { id: ASSET };
      },
      openChannel: (onMessage) => ((progress = onMessage), { id: 'c', close() {} }),
      track: (...args) => void events.push(args.filter((a) => a !== undefined)),
      owner: () => owner,
      busy: () => false,
      now: () => 0,
    });
    await engine.run(true);
    progress?.(90);
    expect(calls).toEqual(['note_file_upload']);
    expect(commits).toBe(0);
    expect(events).toEqual([['sync_start'], ['attachment_start'], ['attachment_failure', 'cancelled']]);
    expect(engine.status()).toMatchObject({ syncing: false, upload: null, uploadError: '' });
  });
});

it('an exchange answered for one account is never applied to the next one', async () => {
  let owner = 'owner-1';
  const draft = { plans: {}, cursor: 0, enabled: true, notes: [], flight: [], schema: 2, wireVersion: 3 } as Workspace;
  const untouched = structuredClone(draft);
  const engine = createSyncEngine({
    // The chain was reset for another account before this commit's turn came.
    commit: async (mutate) => {
      owner = 'owner-2';
      return mutate(draft) !== false;
    },
    tail: async () => undefined,
    state: () => ({ workspace: untouched, stale: false }),
    request: async () => ({ enabled: true, ack: [], rows: [{ id: A, rev: 1, value: task() }], conflicts: [], cursor: 1, more: false }),
    openChannel: () => ({ id: 'c', close() {} }),
    track: () => undefined,
    owner: () => owner,
    busy: () => false,
    now: () => 0,
  });
  await engine.run(false);
  expect(draft).toEqual(untouched);
  expect(engine.status()).toMatchObject({ online: false, syncing: false });
});
