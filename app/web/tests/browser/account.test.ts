import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openPage, startHarness, stopHarness, type NativeHandler } from './harness';

beforeAll(startHarness);
afterAll(stopHarness);

// A stand-in for the native side with one stored row per owner and a scripted account service.
function accountService(options: { persistent?: boolean; browser?: 'cancel' | 'ok' } = {}) {
  const rows = new Map<string, { version: number; data: unknown }>();
  let session: { owner: string; email: string } | null = null;
  const requests: { action: string; body: unknown; owner: unknown }[] = [];
  let releaseBrowser: ((value: unknown) => void) | undefined;
  const handler: NativeHandler = (command, args) => {
    const owner = session?.owner ?? 'local';
    if (command === 'load') {
      const row = rows.get(owner);
      return { data: row?.data ?? null, version: row?.version ?? 0, owner, email: session?.email ?? null, smoke: false };
    }
    if (command === 'save') {
      if (args.owner !== owner) throw 'account_changed';
      const row = rows.get(owner) ?? { version: 0, data: null };
      if (args.version !== row.version) throw 'stale_window';
      rows.set(owner, { version: row.version + 1, data: args.data });
      return row.version + 1;
    }
    if (command === 'cancel_login') {
      releaseBrowser?.('cancel');
      return null;
    }
    if (command === 'report_usage') return true;
    if (command !== 'request') throw `command ${command} not found`;
    if (args.owner !== owner) throw 'account_changed';
    requests.push({ action: args.action as string, body: args.body, owner: args.owner });
    switch (args.action) {
      case 'begin':
        return { challenge: 'challenge-1' };
      case 'verify':
        if ((args.body as { code: string }).code !== '123456') throw 'email_code_invalid';
        session = { owner: 'acct-7', email: 'ada@example.test' };
        return { persistent: options.persistent ?? true };
      case 'apple':
        return new Promise((resolve, reject) => {
          releaseBrowser = (how) => (how === 'cancel' ? reject('login_cancelled') : resolve({ persistent: true }));
        });
      case 'logout':
        session = null;
        return {};
      default:
        throw 'unexpected';
    }
  };
  return { handler, requests, rows };
}

// The e-mail sign-in from the sidebar: the address, then the code.
async function signInWithCode(page: Page, code: string) {
  await page.click('button.sync');
  await page.fill('.email-step input[type=email]', 'ada@example.test');
  await page.click('.email-step button[type=submit]');
  await page.fill('.code-step input', code);
  await page.click('.code-step button.primary');
}

describe('account panel', () => {
  it('signs in with an e-mail code, replacing boot record and workspace, and signs out after asking', async () => {
    const service = accountService({ persistent: false });
    const run = await openPage(service.handler);
    const page = run.page;
    await page.click('button.sync');
    await page.fill('.email-step input[type=email]', ' ada@example.test ');
    await page.click('.email-step button[type=submit]');
    await page.waitForSelector('.code-step');
    await page.fill('.code-step input', '12345');
    expect(await page.isDisabled('.code-step button.primary')).toBe(true);
    await page.fill('.code-step input', '12a456');
    expect(await page.isDisabled('.code-step button.primary')).toBe(true);
    await page.fill('.code-step input', '123456');
    await page.click('.code-step button.primary');
    await page.waitForSelector('.account-email');
    expect(await page.textContent('.account-email')).toBe('ada@example.test');
    expect(await page.textContent('dialog .alert')).toBe('Secure storage unavailable. Sign in again next time.');
    // After the sign-in the sync run asks the service too; the sign-in itself was these two.
    expect(service.requests.slice(0, 2).map((r) => [r.action, r.owner])).toEqual([
      ['begin', 'local'],
      ['verify', 'local'],
    ]);
    expect(service.requests[0].body).toEqual({ email: 'ada@example.test', appLanguage: 'en' });
    expect(service.requests[1].body).toEqual({ challenge: 'challenge-1', code: '123456' });
    // The new owner's empty workspace was upgraded and saved once under that owner.
    await expect.poll(() => service.rows.get('acct-7')?.version).toBe(1);

    await page.click('.account button:has-text("Sign out")');
    expect(await page.textContent('.confirm p')).toBe(
      'Sign out? Pending edits are available when you sign back into this account.',
    );
    await page.click('.confirm button.primary');
    await page.waitForSelector('.sign-in');
    expect(await page.textContent('button.sync')).toContain('Local only');
    expect(service.requests.at(-1)?.action).toBe('logout');

    await expect
      .poll(() =>
        run.calls
          .filter((c) => c.command === 'report_usage')
          .flatMap((c) => (c.args.batch as { events: { event: string; target?: string }[] }).events)
          .filter((e) => e.event.startsWith('auth_'))
          .map((e) => `${e.event}:${e.target ?? ''}`),
      )
      .toEqual(['auth_view:', 'auth_start:email', 'auth_code_sent:email', 'auth_verify:email', 'auth_success:email']);
    await run.close();
  });

  it('a cancelled browser sign-in shows nothing and records the cancellation', async () => {
    const service = accountService();
    const run = await openPage(service.handler);
    const page = run.page;
    await page.click('button.sync');
    await page.click('button.provider.apple');
    await page.waitForSelector('.sign-in-status button');
    expect(await page.textContent('.sign-in-status')).toContain('Finish signing in in your browser.');
    expect(await page.isDisabled('dialog .close')).toBe(true);
    // The one action left is drawn as an enabled button: in the page's text colour, not dimmed.
    const look = await page.$eval('.sign-in-status button', (button) => {
      const own = getComputedStyle(button);
      return { color: own.color, opacity: own.opacity, text: getComputedStyle(document.documentElement).color };
    });
    expect(look).toEqual({ color: look.text, opacity: '1', text: 'rgb(242, 243, 255)' });
    await page.click('.sign-in-status button');
    await page.waitForSelector('.sign-in-status button', { state: 'detached' });
    expect(await page.$('dialog .alert')).toBeNull();
    await expect
      .poll(() =>
        run.calls
          .filter((c) => c.command === 'report_usage')
          .flatMap((c) => (c.args.batch as { events: { event: string; target?: string; reason?: string }[] }).events)
          .find((e) => e.event === 'auth_failure'),
      )
      .toEqual({ seq: expect.any(Number), event: 'auth_failure', target: 'apple', reason: 'cancelled' });
    await run.close();
  });

  it('asks for the new account\'s wallet also when the upgrade save after sign-in is refused', async () => {
    const service = accountService();
    const run = await openPage((command, args) => {
      if (command === 'save' && args.owner === 'acct-7') throw 'write_failed';
      return service.handler(command, args);
    });
    const page = run.page;
    await signInWithCode(page, '123456');
    await page.waitForSelector('p.stop[role=alert]');
    await expect.poll(() => service.requests.filter((r) => r.action === 'wallet').map((r) => r.owner)).toEqual(['acct-7']);
    await run.close();
  });

  it('a wrong code shows its message and keeps the user signed out', async () => {
    const service = accountService();
    const run = await openPage(service.handler);
    const page = run.page;
    await signInWithCode(page, '654321');
    await page.waitForSelector('dialog .alert');
    expect(await page.textContent('dialog .alert')).toBe('Check your email code.');
    expect(await page.$('.code-step')).not.toBeNull();
    await run.close();
  });
});

describe('reference time zone', () => {
  it('saves a valid zone, refuses an unknown one, and an empty field returns to the device zone', async () => {
    const service = accountService();
    const run = await openPage(service.handler);
    const page = run.page;
    await page.click('button.sync');
    const save = '.time-zone button[type=submit]';
    expect(await page.isDisabled(save)).toBe(true);
    await page.fill('.time-zone input', 'Asia/Kathmandu');
    await page.click(save);
    await expect
      .poll(() => {
        const plans = (service.rows.get('local')?.data as { plans: Record<string, { value: { kind: string; timeZone?: string } }> } | undefined)?.plans ?? {};
        return Object.values(plans).find((entry) => entry.value.kind === 'settings')?.value.timeZone;
      })
      .toBe('Asia/Kathmandu');
    expect(await page.isDisabled(save)).toBe(true);

    const version = service.rows.get('local')!.version;
    await page.fill('.time-zone input', 'Mars/Olympus');
    await page.click(save);
    await page.waitForSelector('dialog .alert');
    expect(await page.textContent('dialog .alert')).toBe('Could not complete. Check your connection and input.');
    expect(service.rows.get('local')!.version).toBe(version);

    await page.fill('.time-zone input', '');
    await page.click(save);
    await expect.poll(() => service.rows.get('local')!.version).toBe(version + 1);
    await run.close();
  });
});
