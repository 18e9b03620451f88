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

function editor(options: { stage?: (asset: StagedAsset) => Promise<void>; existing?: number } = {}) {
  const inserted: { node: string; name: string; source: AttachSource }[] = [];
  const messages: (string | null)[] = [];
  const preparing: boolean[] = [];
  let alive = true;
  const queue = createAttachQueue({
    alive: () => alive,
    attachmentCount: () => (options.existing ?? 0) + inserted.length,
    stage: options.stage ?? (async () => undefined),
    insert: (node, attrs, source) => inserted.push({ node, name: attrs.name, source }),
    setMessage: (message: Message | null) => messages.push(message && message.key.replace('{count}', String(message.params?.count ?? ''))),
    setPreparing: (value) => preparing.push(value),
  });
  return { queue, inserted, messages, preparing, kill: () => (alive = false) };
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

  it('turns staging errors into messages and inserts nothing for them', async () => {
    const e = editor({
      stage: async (asset) => {
        if (asset.name === 'guest') throw new Error('note_account_required');
        if (asset.name === 'full') throw 'write_failed';
      },
    });
    await e.queue.enqueue([file('guest'), file('full'), file('ok')], 'file');
    expect(e.inserted.map((i) => i.name)).toEqual(['ok']);
    expect(e.messages).toEqual([null, 'Sign in to attach files.', 'Could not save the attachment. Check sign-in and storage.']);
  });

  it('stages but inserts nothing once the editor is gone, and then stops the group', async () => {
    const staged: string[] = [];
    const e = editor({
      stage: async (asset) => {
        staged.push(asset.name);
        e.kill();
      },
    });
    await e.queue.enqueue([file('first'), file('second')], 'drop');
    expect(staged).toEqual(['first']);
    expect(e.inserted).toEqual([]);
  });
});
