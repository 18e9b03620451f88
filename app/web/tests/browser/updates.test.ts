// The update button and dialog in the page, against a stand-in native side whose update
// commands a test scripts (and may hold open), and against the real bridge console.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { memoryStore, openPage, startHarness, stopHarness, type NativeHandler } from './harness';
import { bridgeConsole, consoleBuilt } from './native-console';

beforeAll(startHarness);
afterAll(stopHarness);

const INSTALLED = { version: '0.1.6', versionCode: 1006, os: 'macos' };
const RELEASE = { version: '0.2.0', versionCode: 2000, os: 'macos' };

function deferred<T = unknown>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

// The store plus the three update commands; `install` and `check` stand in for their answers.
function updateSide(script: { check: () => unknown; install?: () => unknown; save?: () => Promise<void> }) {
  const store = memoryStore();
  const handler: NativeHandler = async (command, args) => {
    if (command === 'app_version') return INSTALLED;
    if (command === 'check_update') return script.check();
    if (command === 'install_update') return script.install ? script.install() : null;
    if (command === 'save' && script.save) await script.save();
    return store.handler(command, args);
  };
  return handler;
}

const count = (calls: { command: string }[], command: string) => calls.filter((c) => c.command === command).length;
const status = '.update-dialog [role=status]';

// The smoke driver's first-launch step, run in the page against the stand-in: its manual check
// must fail when the check button does nothing, although the dialog already shows the
// up-to-date state before the click.
describe("the smoke driver's first-launch step", () => {
  it.each([
    ['a check button that works', null, false],
    ['a check button that does nothing', 'Manual update check failed', true],
  ])('with %s fails with %j', async (_, verdict, swallowed) => {
    const run = await openPage(updateSide({ check: () => null }));
    const page = run.page;
    await page.waitForSelector('aside button.sync');
    if (swallowed) {
      await page.evaluate(() =>
        window.addEventListener('click', (event) => {
          if ((event.target as Element).closest('.update-dialog button.verify')) event.stopImmediatePropagation();
        }, true),
      );
    }
    // A text, so that the test's own module transform leaves the page's import alone.
    const outcome = await page.evaluate(`(async () => {
      const { firstLaunch } = await import('/src/smoke/steps/first-launch.ts');
      try {
        await firstLaunch({ root: document.getElementById('app'), recorded: [] });
        return null;
      } catch (error) {
        return error.message;
      }
    })()`);
    expect(outcome).toBe(verdict);
    if (!swallowed) expect(count(run.calls, 'check_update')).toBe(3);
    await run.close();
  });
});

describe('update dialog', () => {
  it('shows the installed build as up to date, checks again on request and goes away when closed', async () => {
    const run = await openPage(updateSide({ check: () => null }));
    const page = run.page;
    await expect.poll(() => page.textContent('button.updates')).toBe('0.1.6');
    expect(await page.getAttribute('button.updates', 'aria-label')).toBe('Check for updates');
    expect(await page.getAttribute('button.updates', 'class')).toBe('updates');

    await page.click('button.updates');
    await page.waitForSelector('dialog.update-dialog[open]');
    expect(await page.getAttribute('dialog.update-dialog', 'aria-labelledby')).toBe('updates-title');
    await page.waitForSelector(`${status} .success:has-text("You’re up to date.")`);
    expect(await page.textContent('.update-build small')).toBe('Installed version 0.1.6 · Version code 1006');
    // No known release: opening the dialog runs a check of its own.
    expect(count(run.calls, 'check_update')).toBe(2);

    await page.click('.update-dialog button.verify:has-text("Check for updates")');
    await expect.poll(() => count(run.calls, 'check_update')).toBe(3);
    await page.waitForSelector(`${status} .success`);
    // The shell's shortcuts stay quiet while the dialog is there.
    await page.keyboard.press('n');
    expect(await page.$('dialog.panel[open]')).toBeNull();

    await page.click('.update-dialog button.close');
    await expect.poll(() => page.$('#updates-title')).toBeNull();
    await page.click('button.updates');
    await page.waitForSelector('dialog.update-dialog[open]');
    await page.keyboard.press('Escape');
    await expect.poll(() => page.$('dialog.update-dialog')).toBeNull();
    await run.close();
  });

  it('offers a newer release found at start, installs it by version code and holds while downloading', async () => {
    const install = deferred();
    const run = await openPage(updateSide({ check: () => RELEASE, install: () => install.promise }));
    const page = run.page;
    // Before the dialog was ever opened.
    await page.waitForSelector('button.updates.ready');
    expect(await page.textContent('button.updates')).toBe('0.2.0');
    expect(await page.getAttribute('button.updates', 'title')).toBe('Update to 0.2.0');

    await page.click('button.updates');
    await page.waitForSelector('dialog.update-dialog[open]');
    expect(count(run.calls, 'check_update')).toBe(1);
    expect(await page.$$eval(`${status} p`, (lines) => lines.map((line) => line.textContent))).toEqual([
      'Update available · 0.2.0 · Version code 2000',
      'Drag Mirabont into Applications, replace the old copy, then reopen the app.',
      'Mirabont will close when setup starts.',
    ]);
    await page.click('.update-dialog button.primary.install:has-text("Update to 0.2.0")');
    await page.waitForSelector(`${status} progress[aria-label="Downloading and verifying…"]`);
    expect(run.calls.filter((c) => c.command === 'install_update').map((c) => c.args)).toEqual([{ versionCode: 2000 }]);
    expect(await page.isDisabled('.update-dialog button.close')).toBe(true);
    expect(await page.isDisabled('.update-dialog button.install')).toBe(true);
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    expect(await page.$('dialog.update-dialog[open]')).not.toBeNull();

    install.resolve(null);
    await page.waitForSelector(`${status}:has-text("Finish the update in the installer, then reopen Mirabont.")`);
    await page.waitForSelector('.update-dialog button.verify');
    expect(await page.textContent('button.updates')).toBe('0.2.0');
    expect(count(run.calls, 'install_update')).toBe(1);
    await run.close();
  });

  it('keeps the version left to right inside "Update to {version}" in Arabic', async () => {
    const run = await openPage(updateSide({ check: () => RELEASE }));
    const page = run.page;
    await page.waitForSelector('button.updates.ready');
    await page.selectOption('aside select', 'ar');
    await page.waitForFunction(() => document.documentElement.dir === 'rtl');
    await page.click('button.updates');
    const install = '.update-dialog button.install';
    await page.waitForSelector(install);
    expect((await page.textContent(install))?.trim()).toBe('التحديث إلى 0.2.0');
    const version = await page.$eval(`${install} bdi`, (element) => ({
      text: element.textContent,
      direction: getComputedStyle(element).direction,
      isolated: getComputedStyle(element).unicodeBidi,
    }));
    expect(version).toEqual({ text: '0.2.0', direction: 'ltr', isolated: 'isolate' });
    expect(await page.$eval(install, (element) => getComputedStyle(element).direction)).toBe('rtl');
    await run.close();
  });

  it.each([
    ['install', 'invalid_update', 'The update could not be verified. Nothing was installed.'],
    ['install', 'release_changed', 'The release changed. Check again.'],
    ['install', 'installer_failed', 'Could not start the installer.'],
    ['install', 'update_offline', 'Could not check for updates. Check your connection and try again.'],
    ['check', 'update_offline', 'Could not check for updates. Check your connection and try again.'],
  ])('refused at %s with %s: reads "%s" and "Try again" checks anew', async (stage, code, message) => {
    let checks = 0;
    const run = await openPage(
      updateSide({
        check: () => {
          checks += 1;
          // At start, then (with no release known) on opening the dialog; "Try again" finds none.
          if (stage === 'check') {
            if (checks <= 2) throw code;
            return null;
          }
          return checks === 1 ? RELEASE : null;
        },
        install: () => {
          throw code;
        },
      }),
    );
    const page = run.page;
    await page.waitForSelector(stage === 'check' ? 'button.updates:not(.ready)' : 'button.updates.ready');
    await page.click('button.updates');
    await page.waitForSelector('dialog.update-dialog[open]');
    if (stage === 'install') await page.click('.update-dialog button.install');
    await page.waitForSelector(`${status} .warning`);
    expect(await page.textContent(`${status} .warning`)).toBe(message);
    // The release is forgotten: the button falls back to the installed version.
    expect(await page.textContent('button.updates')).toBe('0.1.6');
    expect(await page.getAttribute('button.updates', 'class')).toBe('updates');

    const before = count(run.calls, 'check_update');
    await page.click('.update-dialog button.verify:has-text("Try again")');
    await expect.poll(() => count(run.calls, 'check_update')).toBe(before + 1);
    await page.waitForSelector(`${status} .success:has-text("You’re up to date.")`);
    expect(count(run.calls, 'install_update')).toBe(stage === 'install' ? 1 : 0);
    await run.close();
  });

  it('refuses to install while the shell is busy and installs once it is free', async () => {
    let hold: ReturnType<typeof deferred<void>> | null = null;
    const run = await openPage(updateSide({ check: () => RELEASE, save: () => hold?.promise ?? Promise.resolve() }));
    const page = run.page;
    await page.waitForSelector('button.updates.ready');
    await expect.poll(() => count(run.calls, 'save')).toBe(1);  // the first upgrade save
    hold = deferred<void>();
    // A language choice runs under the busy runner; its save is held open.
    await page.selectOption('label.language select', 'system');
    await page.waitForSelector('label.language select:disabled');

    await page.click('button.updates');
    await page.waitForSelector('dialog.update-dialog[open]');
    expect(await page.isDisabled('.update-dialog button.install')).toBe(true);
    await page.$eval('.update-dialog button.install', (button) => {
      (button as HTMLButtonElement).disabled = false;
      (button as HTMLButtonElement).click();
    });
    expect(await page.$(`${status} progress`)).toBeNull();
    expect(count(run.calls, 'install_update')).toBe(0);

    hold.resolve();
    await page.waitForSelector('.update-dialog button.install:enabled');
    await page.click('.update-dialog button.install');
    await expect.poll(() => count(run.calls, 'install_update')).toBe(1);
    await run.close();
  });
});

const UPDATE_COMMANDS = ['app_version', 'check_update', 'install_update'];

describe.skipIf(!consoleBuilt)('update dialog against the real native side', () => {
  // Port 1 on the loopback interface refuses the connection: the host is unreachable.
  it.each([
    ['in smoke-test mode', ['--smoke'], '.success', 'You’re up to date.', 'invalid_update'],
    ['with an unreachable update host', ['--update-url', 'https://127.0.0.1:1/desktop'], '.warning',
      'Could not check for updates. Check your connection and try again.', 'update_offline'],
  ])('%s shows the build that app_version reports and the check\'s outcome', async (_, options, kind, text, installCode) => {
    const native = bridgeConsole(options);
    try {
      const build = (await native.call('app_version')) as { version: string; versionCode: number };
      // The page keeps its own store (so it does not hand over to the smoke-test driver);
      // only the update commands reach the native side.
      const store = memoryStore();
      const run = await openPage((command, args) =>
        UPDATE_COMMANDS.includes(command) ? native.call(command, args) : store.handler(command, args),
      );
      const page = run.page;
      await expect.poll(() => page.textContent('button.updates')).toBe(build.version);
      await page.click('button.updates');
      await page.waitForSelector(`${status} ${kind}`);
      expect(await page.textContent(`${status} ${kind}`)).toBe(text);
      expect(await page.textContent('.update-build small')).toBe(
        `Installed version ${build.version} · Version code ${build.versionCode}`,
      );
      await expect(native.call('install_update', { versionCode: build.versionCode + 1 })).rejects.toBe(installCode);
      await run.close();
    } finally {
      native.stop();
    }
  });
});
