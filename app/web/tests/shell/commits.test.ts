import { describe, expect, it, vi } from 'vitest';
import { createBusyRunner, createCommitChain } from '../../src/shell/commits';

interface Doc {
  items: string[];
}

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

describe('commit chain', () => {
  it('saves copies in call order, each on top of the one before', async () => {
    const saves: { version: number; data: Doc }[] = [];
    const pending: ReturnType<typeof deferred<number>>[] = [];
    const invoke = vi.fn(async (_: string, args?: Record<string, unknown>) => {
      saves.push({ version: args!.version as number, data: structuredClone(args!.data as Doc) });
      const answer = deferred<number>();
      pending.push(answer);
      return answer.promise;
    });
    const chain = createCommitChain<Doc>({ invoke, owner: () => 'local', workspace: { items: [] }, version: 3 });
    const first = chain.commit((d) => void d.items.push('a'));
    const second = chain.commit((d) => void d.items.push('b'));
    await vi.waitFor(() => expect(pending).toHaveLength(1));
    expect(chain.state().workspace.items).toEqual([]);  // not replaced before `save` answered
    pending[0].resolve(4);
    await first;
    await vi.waitFor(() => expect(pending).toHaveLength(2));
    pending[1].resolve(5);
    await second;
    expect(saves).toEqual([
      { version: 3, data: { items: ['a'] } },
      { version: 4, data: { items: ['a', 'b'] } },
    ]);
    expect(chain.state()).toEqual({ workspace: { items: ['a', 'b'] }, version: 5, stale: false });
  });

  it('a mutate that returns false saves nothing and resolves false', async () => {
    const invoke = vi.fn();
    const chain = createCommitChain<Doc>({ invoke, owner: () => 'local', workspace: { items: [] }, version: 0 });
    await expect(chain.commit(() => false)).resolves.toBe(false);
    expect(invoke).not.toHaveBeenCalled();
  });

  it('a throwing mutate fails its commit only; the window stays usable', async () => {
    const invoke = vi.fn(async () => 1);
    const chain = createCommitChain<Doc>({ invoke, owner: () => 'local', workspace: { items: [] }, version: 0 });
    await expect(chain.commit(() => {
      throw new Error('invalid_date');
    })).rejects.toThrow('invalid_date');
    await expect(chain.commit((d) => void d.items.push('x'))).resolves.toBe(true);
  });

  it('after a refused save every later commit fails with stale_window without calling save', async () => {
    const invoke = vi.fn(async () => {
      throw 'stale_window';
    });
    const chain = createCommitChain<Doc>({ invoke, owner: () => 'local', workspace: { items: [] }, version: 2 });
    const refused = chain.commit((d) => void d.items.push('a'));
    const later = chain.commit((d) => void d.items.push('b'));
    await expect(refused).rejects.toBe('stale_window');
    await expect(later).rejects.toThrow('stale_window');
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(chain.state()).toMatchObject({ stale: true, version: 2, workspace: { items: [] } });
    await expect(chain.tail()).resolves.toBeUndefined();
  });

  it('sends the owner current at the time of each save', async () => {
    let owner = 'local';
    const owners: unknown[] = [];
    const invoke = vi.fn(async (_: string, args?: Record<string, unknown>) => (owners.push(args!.owner), 1));
    const chain = createCommitChain<Doc>({ invoke, owner: () => owner, workspace: { items: [] }, version: 0 });
    await chain.commit(() => true);
    owner = 'acct';
    chain.reset({ items: [] }, 0);
    await chain.commit(() => true);
    expect(owners).toEqual(['local', 'acct']);
  });
});

describe('busy runner', () => {
  it('drops an action started while another runs and reports failures', async () => {
    const busy: boolean[] = [];
    const failures: unknown[] = [];
    const runBusy = createBusyRunner({
      setBusy: (b) => busy.push(b),
      clearMessage: () => undefined,
      onFailure: (e) => failures.push(e),
    });
    const gate = deferred<void>();
    const dropped = vi.fn(async () => undefined);
    const first = runBusy(() => gate.promise);
    await runBusy(dropped);
    expect(dropped).not.toHaveBeenCalled();
    gate.resolve();
    await first;
    const onError = vi.fn();
    await runBusy(async () => {
      throw 'offline';
    }, onError);
    expect(onError).toHaveBeenCalledWith('offline');
    expect(failures).toEqual(['offline']);
    expect(busy).toEqual([true, false, true, false]);
  });
});
