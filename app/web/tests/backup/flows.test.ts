import { zipSync } from 'fflate';
import { describe, expect, it } from 'vitest';
import { fromBase64, toBase64 } from '../../src/codecs/base64';
import { downloadNote, importNote } from '../../src/backup/flows';
import { emptyWorkspace, type Workspace } from '../../src/model';
import type { ShellServices } from '../../src/shell/services';
import { PHOTO, plainNote, richNote } from './fixtures';

// A shell whose busy runner records the failure and whose commits apply to one workspace.
function fakeShell(owner: string) {
  const state = { workspace: emptyWorkspace() as Workspace, failure: undefined as unknown, toasts: [] as string[], syncs: 0 };
  const calls: { command: string; args: unknown }[] = [];
  const shell = {
    boot: { owner, data: null, version: 0, email: null, smoke: false },
    invoke: async (command: string, args: unknown) => {
      calls.push({ command, args });
      return 'Mirabont-1.mirnote';
    },
    t: (key: string) => key,
    runBusy: async (action: () => Promise<unknown>) => {
      try {
        await action();
      } catch (error) {
        state.failure = error;
      }
    },
    commitWorkspace: async (mutate: (draft: Workspace) => unknown) => {
      const draft = structuredClone(state.workspace);
      mutate(draft);
      state.workspace = draft;
      return true;
    },
    showToast: (text: string) => state.toasts.push(text),
    startSync: () => (state.syncs += 1),
  } as unknown as ShellServices;
  return { shell, state, calls };
}

const packageFile = (note: object, assets: object[], files: Record<string, Uint8Array> = {}) => {
  const manifest = new TextEncoder().encode(JSON.stringify({ format: 'mirnote', version: 1, note, assets }));
  return new File([zipSync({ ...files, 'manifest.json': manifest }, { level: 0 })], 'note.mirnote');
};
const withPhoto = () =>
  packageFile(richNote('sun'), [{ id: PHOTO, image: true, name: 'beach.png' }], { ['files/' + PHOTO]: new Uint8Array([1, 2]) });

describe('note package flows', () => {
  it('downloads a note as a zip in base64 for the current owner and shows where it went', async () => {
    const { shell, state, calls } = fakeShell('acct');
    await downloadNote(shell, richNote('sun'), () => ({ name: 'beach.png', data: toBase64(new Uint8Array([7])) }));
    expect(calls).toHaveLength(1);
    const args = calls[0]!.args as { owner: string; data: string };
    expect(args.owner).toBe('acct');
    expect([...fromBase64(args.data).subarray(0, 4)]).toEqual([0x50, 0x4b, 0x03, 0x04]);
    expect(state.toasts).toEqual(['Saved to Downloads · Mirabont-1.mirnote']);
  });

  it('signed out, refuses a package with files and stages nothing, but takes a plain one', async () => {
    const { shell, state } = fakeShell('local');
    await importNote(shell, withPhoto());
    expect(String(state.failure)).toBe('Error: unauthorized');
    expect(state.workspace.plans).toEqual({});
    expect(state.syncs).toBe(1);
    state.failure = undefined;
    await importNote(shell, packageFile(plainNote(), []));
    expect(state.failure).toBeUndefined();
    expect(Object.values(state.workspace.plans).map((entry) => entry.value)).toEqual([plainNote()]);
  });

  it('signed in, stages the note and its attachments under new ids', async () => {
    const { shell, state } = fakeShell('acct');
    await importNote(shell, withPhoto());
    expect(state.failure).toBeUndefined();
    const [asset] = Object.values(state.workspace.assets ?? {});
    expect(asset).toMatchObject({ name: 'beach.png', image: true, data: 'AQI=' });
    expect(asset!.id).not.toBe(PHOTO);
    const [entry] = Object.values(state.workspace.plans);
    expect(JSON.stringify(entry!.value)).toContain(asset!.id);
    expect(entry!.value).toMatchObject({ createdAt: 1700000000000, manualOrder: 3 });
  });
});
