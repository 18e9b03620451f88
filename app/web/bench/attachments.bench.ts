// Attaching 20 files of 8 MiB to one note, as the editor's queue does it with one drop: each
// file read and encoded, the group staged through the commit chain over the real bridge (its
// transport reads the whole save text), the files inserted. The workspace holds 1,000 records
// besides. The anchor is the files' JSON text written once. Beside it the old way of one
// commit per file, measured once (it takes long).
import { afterAll, it } from 'vitest';
import type { StagedAsset, Workspace } from '../src/model';
import { createAttachQueue, type QueuedFile } from '../src/notes/attach-queue';
import { stageAttachments } from '../src/notes/attachments';
import { printRows, takeTurns, timed, type Row } from './turns';
import { workspaceOf } from './workspaces';

const FILES = 20;
const SIZE = 8 * 1024 * 1024;
const rows: Row[] = [];
afterAll(() => printRows(`attaching ${FILES} files of 8 MiB to one note, in the page`, "the files' JSON text once", rows));

function randomBytes(size: number): Uint8Array {
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; i += 65536) crypto.getRandomValues(bytes.subarray(i, i + 65536));
  return bytes;
}

it('attaches', async () => {
  let sent = 0;
  (globalThis as { window?: unknown }).window = {
    webkit: {
      messageHandlers: {
        mirabont: { postMessage: async (text: string) => ((sent += text.length), `{"ok":${text.charCodeAt(text.length >> 1) & 1}}`) },
      },
    },
  };
  const { invoke } = await import('../src/bridge');
  const { createCommitChain } = await import('../src/shell/commits');
  const contents = Array.from({ length: FILES }, () => randomBytes(SIZE));
  const files = (): QueuedFile[] => contents.map((bytes, n) => ({ name: `file-${n}.bin`, size: bytes.length, arrayBuffer: async () => bytes.slice().buffer }));
  const base = workspaceOf(1000);

  // One drop into a fresh editor over a fresh chain; `perFile` stages each file on its own.
  const attach = (perFile: boolean) => async () => {
    const chain = createCommitChain<Workspace>({ invoke, owner: () => 'acct', workspace: structuredClone(base), version: 1 });
    const host = { owner: () => 'acct', commit: chain.commit, workspace: () => chain.state().workspace, request: async () => null, invoke };
    let inserted = 0;
    const queue = createAttachQueue({
      alive: () => true,
      attachmentCount: () => inserted,
      stage: async (assets: StagedAsset[]) => {
        if (!perFile) return stageAttachments(host, assets);
        for (const asset of assets) await stageAttachments(host, [asset]);
      },
      insert: () => void (inserted += 1),
      setMessage: () => undefined,
      setPreparing: () => undefined,
    });
    sent = 0;
    const start = performance.now();
    await queue.enqueue(files(), 'drop');
    const took = performance.now() - start;
    process.stdout.write(`  (${perFile ? 'per file' : 'one commit'}: ${(sent / 1e6).toFixed(0)} MB of save text)\n`);
    return took;
  };
  // The anchor: the staged files' JSON text, written once.
  const assets = Object.fromEntries(contents.map((bytes, n) => [`id-${n}`, { id: `id-${n}`, name: `file-${n}.bin`, image: false, data: Buffer.from(bytes).toString('base64') }]));
  const once = timed(() => JSON.stringify(assets).length);
  rows.push(await takeTurns('one commit for the drop', 3, attach(false), once, 1));
  rows.push(await takeTurns('one commit per file (the old way)', 1, attach(true), once, 0));
});
