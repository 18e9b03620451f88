import { describe, expect, it } from 'vitest';
import { CHECK_FAILED, createUpdater, updateMessage, type UpdateState } from '../../src/updates/updater';

const INSTALLED = { version: '0.1.6', versionCode: 1006, os: 'macos' };
const RELEASE = { version: '0.2.0', versionCode: 2000, os: 'macos' };

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

// A native side scripted per command; every call is logged, and a command may be held open.
function native(answers: Record<string, () => unknown>) {
  const calls: [string, Record<string, unknown> | undefined][] = [];
  const invoke = async (command: string, args?: Record<string, unknown>) => {
    calls.push([command, args]);
    const answer = answers[command];
    if (!answer) throw `unexpected ${command}`;
    return answer();
  };
  return { calls, invoke };
}

function updater(answers: Record<string, () => unknown>, options: { disabled?: () => boolean; smoke?: boolean } = {}) {
  const side = native(answers);
  const seen: UpdateState[] = [];
  const machine = createUpdater({
    invoke: side.invoke,
    disabled: options.disabled ?? (() => false),
    smoke: options.smoke ?? false,
    onChange: (state) => seen.push(state),
  });
  return { machine, calls: side.calls, phases: () => seen.map((s) => s.phase) };
}

describe('update messages', () => {
  it.each([
    ['invalid_update', 'The update could not be verified. Nothing was installed.'],
    ['release_changed', 'The release changed. Check again.'],
    ['installer_failed', 'Could not start the installer.'],
    [new Error('installer_failed'), 'Could not start the installer.'],
    ['update_offline', CHECK_FAILED],
    ['bridge_unavailable', CHECK_FAILED],
    [undefined, CHECK_FAILED],
  ])('%s reads %s', (error, message) => {
    expect(updateMessage(error)).toBe(message);
  });
});

describe('checking', () => {
  it.each([
    ['a newer release', RELEASE, 'available', RELEASE],
    ['no newer release', null, 'current', null],
  ])('with %s ends %s, keeping the installed build', async (_, answer, phase, release) => {
    const u = updater({ app_version: () => INSTALLED, check_update: () => answer });
    await u.machine.check();
    expect(u.machine.state()).toMatchObject({ installed: INSTALLED, release, phase });
    expect(u.phases()[0]).toBe('checking');
  });

  it('a failed check keeps the installed build, forgets the release and shows the message', async () => {
    let fail = false;
    const u = updater({
      app_version: () => INSTALLED,
      check_update: () => {
        if (fail) throw 'invalid_update';
        return RELEASE;
      },
    });
    await u.machine.check();
    fail = true;
    // A known release does not keep a new check from running, nor from clearing it on failure.
    await u.machine.check();
    expect(u.machine.state()).toMatchObject({
      installed: INSTALLED,
      release: null,
      phase: 'error',
      message: 'The update could not be verified. Nothing was installed.',
    });
  });

  it('a failing app_version ends in the error phase without asking check_update', async () => {
    const u = updater({ app_version: () => { throw 'bridge_unavailable'; }, check_update: () => RELEASE });
    await u.machine.check();
    expect(u.machine.state()).toMatchObject({ installed: null, phase: 'error', message: CHECK_FAILED });
    expect(u.calls.map(([c]) => c)).toEqual(['app_version']);
  });

  it('a second check while one is running is ignored', async () => {
    const held = deferred<unknown>();
    const u = updater({ app_version: () => INSTALLED, check_update: () => held.promise });
    const first = u.machine.check();
    await u.machine.check();
    held.resolve(null);
    await first;
    expect(u.calls.filter(([c]) => c === 'check_update')).toHaveLength(1);
    expect(u.machine.state().phase).toBe('current');
  });
});

describe('installing', () => {
  it('installs the offered release by its version code and ends opened with the release kept', async () => {
    const u = updater({ app_version: () => INSTALLED, check_update: () => RELEASE, install_update: () => null });
    await u.machine.check();
    await u.machine.install();
    expect(u.calls.at(-1)).toEqual(['install_update', { versionCode: 2000 }]);
    expect(u.phases().slice(-2)).toEqual(['downloading', 'opened']);
    expect(u.machine.state().release).toEqual(RELEASE);
  });

  it.each(['invalid_update', 'update_offline', 'release_changed', 'installer_failed'])(
    'a refusal with %s forgets the release, so the next step is a new check',
    async (code) => {
      const u = updater({ app_version: () => INSTALLED, check_update: () => RELEASE, install_update: () => { throw code; } });
      await u.machine.check();
      await u.machine.install();
      expect(u.machine.state()).toMatchObject({ phase: 'error', release: null, message: updateMessage(code) });
      await u.machine.install();
      expect(u.calls.filter(([c]) => c === 'install_update')).toHaveLength(1);
    },
  );

  it.each([
    ['no release is known', { answer: null }],
    ['the shell is disabled', { disabled: true }],
    ['in smoke-test mode', { smoke: true }],
  ])('is ignored when %s', async (_, c: { answer?: null; disabled?: boolean; smoke?: boolean }) => {
    const u = updater(
      { app_version: () => INSTALLED, check_update: () => ('answer' in c ? c.answer : RELEASE), install_update: () => null },
      { disabled: () => c.disabled ?? false, smoke: c.smoke },
    );
    await u.machine.check();
    const before = u.machine.state();
    await u.machine.install();
    expect(u.calls.some(([c]) => c === 'install_update')).toBe(false);
    expect(u.machine.state()).toBe(before);
  });

  it('reads the disabled flag at the moment of the install, not when the machine was made', async () => {
    let disabled = true;
    const u = updater({ app_version: () => INSTALLED, check_update: () => RELEASE, install_update: () => null }, { disabled: () => disabled });
    await u.machine.check();
    await u.machine.install();
    disabled = false;
    await u.machine.install();
    expect(u.calls.filter(([c]) => c === 'install_update')).toHaveLength(1);
  });

  it('neither a second install nor a check starts while downloading', async () => {
    const held = deferred<unknown>();
    const u = updater({ app_version: () => INSTALLED, check_update: () => RELEASE, install_update: () => held.promise });
    await u.machine.check();
    const install = u.machine.install();
    await u.machine.install();
    await u.machine.check();
    expect(u.calls.map(([c]) => c)).toEqual(['app_version', 'check_update', 'install_update']);
    held.resolve(null);
    await install;
    expect(u.machine.state().phase).toBe('opened');
  });
});
