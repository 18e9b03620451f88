import { afterEach, describe, expect, it, vi } from 'vitest';

// The bridge module reads `window` when first used, so each case loads it afresh.
async function bridgeWith(handler: (text: string) => Promise<unknown>) {
  vi.resetModules();
  (globalThis as { window?: unknown }).window = { webkit: { messageHandlers: { mirabont: { postMessage: handler } } } };
  return import('../src/bridge');
}

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

describe('invoke', () => {
  it('sends the command and its arguments as one JSON text', async () => {
    const sent: string[] = [];
    const { invoke } = await bridgeWith(async (text) => {
      sent.push(text);
      return '{"ok":{"version":2}}';
    });
    await expect(invoke('save', { owner: 'local', version: 1, data: { b: 1, a: 2 } })).resolves.toEqual({ version: 2 });
    expect(JSON.parse(sent[0])).toEqual({ cmd: 'save', args: { owner: 'local', version: 1, data: { b: 1, a: 2 } } });
  });

  it.each([
    ['{"err":"stale_window"}', 'stale_window'],
    ['{"err":"command Load not found"}', 'command Load not found'],
  ])('rejects %s with the bare code string, not an Error', async (reply, code) => {
    const { invoke } = await bridgeWith(async () => reply);
    const error = await invoke('load').catch((e: unknown) => e);
    expect(error).toBe(code);
  });

  it('answers null for a command that resolves with null', async () => {
    const { invoke } = await bridgeWith(async () => '{"ok":null}');
    await expect(invoke('smoke_finish', { passed: true, failure: null })).resolves.toBeNull();
  });

  it('rejects when the page runs without the native side', async () => {
    vi.resetModules();
    (globalThis as { window?: unknown }).window = {};
    const { invoke } = await import('../src/bridge');
    await expect(invoke('load')).rejects.toBe('bridge_unavailable');
  });
});

describe('channels', () => {
  it('delivers native messages to the channel named in them until it is closed', async () => {
    const { openChannel } = await bridgeWith(async () => '{"ok":null}');
    const got: unknown[] = [];
    const channel = openChannel((m) => got.push(m));
    const deliver = (globalThis as unknown as { window: Window }).window.__mirabontChannel!;
    deliver(channel.id, '45');
    deliver('another-channel', '99');
    channel.close();
    deliver(channel.id, '100');
    expect(got).toEqual([45]);
  });
});
