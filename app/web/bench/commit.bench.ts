// One commit as the shell runs it, on workspaces of 100 and 10,000 events and tasks: the
// copy-on-write draft, a one-item change staged with its validation, and the message text
// for `save` written by the bridge (handed to a stand-in transport that reads it through;
// the native write is measured on the native side). The anchor is JSON.stringify of the
// workspace alone; beside it the commit of the whole-copy way (a deep copy and the whole
// text), the part of the commit that every commit pays as long as `save` carries the whole
// workspace (the transport reading the one message text through, which makes it one flat
// string), and the commit at 10,000 records against the commit at 100.
import { afterAll, it } from 'vitest';
import { toggleDone, type Workspace } from '../src/model';
import { printRows, takeTurns, timed, type Row } from './turns';
import { workspaceOf } from './workspaces';

const ROUNDS = Number(process.env.PAGE_BENCH_ROUNDS ?? 30);
const rows: Row[] = [];
afterAll(() => printRows('page commit', 'JSON.stringify of the workspace alone', rows));

// The time the transport took to read the last message through.
let handover = 0;

// A commit chain over the real bridge, whose transport reads the whole text it is given.
async function chainOf(workspace: Workspace) {
  const postMessage = async (text: string) => {
    const start = performance.now();
    const bit = text.charCodeAt(text.length >> 1) & 1;
    handover = performance.now() - start;
    return `{"ok":${bit}}`;
  };
  (globalThis as { window?: unknown }).window = { webkit: { messageHandlers: { mirabont: { postMessage } } } };
  const { invoke } = await import('../src/bridge');
  const { createCommitChain } = await import('../src/shell/commits');
  return createCommitChain<Workspace>({ invoke, owner: () => 'local', workspace, version: 1 });
}

// Ticking an item off, as the views do it.
const flip = (workspace: Workspace, id: string) => void toggleDone(workspace, id);

const timedAsync = (run: () => Promise<unknown>) => async () => {
  const start = performance.now();
  await run();
  return performance.now() - start;
};

it('commits', async () => {
  const chains: Record<number, Awaited<ReturnType<typeof chainOf>>> = {};
  const targets: Record<number, string> = {};
  const plain: Record<number, Workspace> = {};
  for (const count of [100, 10_000]) {
    plain[count] = workspaceOf(count);
    const ids = Object.keys(plain[count]!.plans);
    targets[count] = ids[Math.floor(ids.length / 2)]!;
    chains[count] = await chainOf(structuredClone(plain[count]!));
  }
  const commit = (count: number) => timedAsync(() => chains[count]!.commit((draft) => flip(draft, targets[count]!)));
  const handedOver = (count: number) => async () => (await commit(count)(), handover);
  const whole = (count: number) =>
    timed(() => {
      const copy = structuredClone(plain[count]!);
      flip(copy, targets[count]!);
      JSON.stringify({ cmd: 'save', args: { owner: 'local', version: 1, data: copy } });
    });
  const stringify = (count: number) => timed(() => JSON.stringify(plain[count]));
  for (const count of [100, 10_000]) {
    rows.push(await takeTurns(`one-item commit, ${count} records`, ROUNDS, commit(count), stringify(count)));
    rows.push(await takeTurns(`whole-copy commit (the old way), ${count} records`, ROUNDS, whole(count), stringify(count)));
    rows.push(await takeTurns(`of a commit, the message text read through, ${count} records`, ROUNDS, handedOver(count), stringify(count)));
  }
  const growth = await takeTurns('one-item commit: 10,000 against 100 records (anchor: 100)', ROUNDS, commit(10_000), commit(100));
  rows.push(growth);
});
