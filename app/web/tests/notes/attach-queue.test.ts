// The editor's attachment queue with a stand-in editor: order across groups, skipped files,
// the per-note count and the staging errors.
import { describe, expect, it } from 'vitest';
import { createAttachQueue, type Message, type QueuedFile } from '../../src/notes/attach-queue';
import type { AttachSource } from '../../src/notes/limits';
import type { StagedAsset } from '../../src/model';

const file = (name: string, content: string | number = 'data'): QueuedFile => {
  const bytes = typeof content === 'number' ? new Uint8Array(content) : new TextEncoder().encode(content);
  return { name, size: bytes.length, arrayBuffer: async () => bytes.slice().buffer };
};

function editor(options: { stage?: (assets: StagedAsset[]) => Promise<void>; existing?: number } = {}) {
  const inserted: { node: string; name: string; source: AttachSource }[] = [];
  const staged: string[][] = [];
  const messages: (string | null)[] = [];
  const preparing: boolean[] = [];
  let alive = true;
  const queue = createAttachQueue({
    alive: () => alive,
    attachmentCount: () => (options.existing ?? 0) + inserted.length,
    stage: async (assets) => {
      staged.push(assets.map((asset) => asset.name));
      await options.stage?.(assets);
    },
    insert: (node, attrs, source) => inserted.push({ node, name: attrs.name, source }),
    setMessage: (message: Message | null) => messages.push(message && message.key.replace('{count}', String(message.params?.count ?? ''))),
    setPreparing: (value) => preparing.push(value),
  });
  return { queue, inserted, staged, messages, preparing, kill: () => (alive = false) };
}

describe('attachment queue', () => {
  it('works groups one after another, skipping empty and oversized files', async () => {
    const e = editor();
    const first = e.queue.enqueue([file('a.txt'), file('empty.txt', ''), file('big.bin', 8388609), file('b.txt')], 'drop');
    e.queue.enqueue([file('c.txt')], 'file');
    await first;
    expect(e.inserted.map((i) => i.name)).toEqual(['a.txt', 'b.txt', 'c.txt']);
    expect(e.messages).toEqual([null, 'This file is empty.', 'Choose a file up to {fileLimit} MiB.']);
    expect(e.preparing).toEqual([true, false]);
  });

  it('stops at twenty attachments per note, and a later group checks again', async () => {
    const e = editor({ existing: 18 });
    await e.queue.enqueue([file('1'), file('2'), file('3'), file('4')], 'drop');
    expect(e.inserted.map((i) => i.name)).toEqual(['1', '2']);
    expect(e.messages.at(-1)).toBe('You can attach up to 20 files per note.');
    await e.queue.enqueue([file('pasted')], 'photo');
    expect(e.inserted).toHaveLength(2);
    expect(e.messages).toEqual([null, 'You can attach up to 20 files per note.', null, 'You can attach up to 20 files per note.']);
  });

  it('stages the readable files of each group in one commit, in order', async () => {
    const e = editor();
    const broken: QueuedFile = { name: 'gone.txt', size: 4, arrayBuffer: async () => Promise.reject(new Error('NotReadableError')) };
    const first = e.queue.enqueue([file('a.txt'), broken, file('b.png'), file('big.bin', 8388609), file('c.txt')], 'drop');
    e.queue.enqueue([file('d.txt'), file('e.txt')], 'file');
    await first;
    expect(e.staged).toEqual([['a.txt', 'b.png', 'c.txt'], ['d.txt', 'e.txt']]);
    expect(e.inserted.map((i) => i.name)).toEqual(['a.txt', 'b.png', 'c.txt', 'd.txt', 'e.txt']);
    expect(e.messages).toEqual([null, 'Could not save the attachment. Check sign-in and storage.', 'Choose a file up to {fileLimit} MiB.']);
  });

  it('turns a refused staging into one message for its group and inserts none of it', async () => {
    const e = editor({
      stage: async (assets) => {
        if (assets.some((asset) => asset.name === 'guest')) throw new Error('note_account_required');
        if (assets.some((asset) => asset.name === 'full')) throw 'write_failed';
      },
    });
    const first = e.queue.enqueue([file('guest'), file('other')], 'file');
    e.queue.enqueue([file('full')], 'drop');
    e.queue.enqueue([file('ok')], 'file');
    await first;
    expect(e.inserted.map((i) => i.name)).toEqual(['ok']);
    expect(e.messages).toEqual([null, 'Sign in to attach files.', 'Could not save the attachment. Check sign-in and storage.']);
  });

  it('inserts nothing once the editor is gone, and stages nothing read for a closed editor', async () => {
    const during = editor({ stage: async () => void during.kill() });
    await during.queue.enqueue([file('first'), file('second')], 'drop');
    expect(during.staged).toEqual([['first', 'second']]);
    expect(during.inserted).toEqual([]);

    let closing!: () => void;
    const reading = editor();
    const slow: QueuedFile = { name: 'slow', size: 4, arrayBuffer: async () => (closing(), new Uint8Array(4).buffer) };
    closing = reading.kill;
    await reading.queue.enqueue([slow, file('after')], 'drop');
    expect(reading.staged).toEqual([]);
    expect(reading.inserted).toEqual([]);
  });
});
