import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openPage, startHarness, stopHarness, type NativeHandler, type PageRun } from './harness';

beforeAll(startHarness);
afterAll(stopHarness);

const plan = (name: string, period: string, tokens: number) => ({
  name,
  period,
  id: `com.mirabont.${period}.${name.toLowerCase()}`,
  tokens,
});
const CATALOG = {
  plans: ['monthly', 'annual'].flatMap((period) => [
    plan('Basic', period, 250_000),
    plan('Plus', period, 1_000_000),
    plan('Pro', period, 2_500_000),
  ]),
};

// A stand-in native side: one stored row, the wallet and catalog actions, the store opener.
function plansService(options: {
  owner?: string;
  wallet?: () => unknown;
  catalog?: () => unknown;
  store?: (platform: string) => unknown;
  begin?: () => unknown;
  logout?: () => unknown;
}) {
  const owner = options.owner ?? 'local';
  const state = {
    version: 0,
    data: null as unknown,
    walletCalls: 0,
    catalogCalls: 0,
    wallet: options.wallet ?? (() => null),
    catalog: options.catalog ?? (() => CATALOG),
  };
  const handler: NativeHandler = (command, args) => {
    if (command === 'load')
      return { data: state.data, version: state.version, owner, email: owner === 'local' ? null : 'ada@example.test', smoke: false };
    if (command === 'save') {
      state.data = args.data;
      state.version += 1;
      return state.version;
    }
    if (command === 'report_usage') return true;
    if (command === 'open_subscription_store') return options.store ? options.store(args.platform as string) : null;
    if (command !== 'request') throw `command ${command} not found`;
    if (args.owner !== owner) throw 'account_changed';
    switch (args.action) {
      case 'wallet':
        state.walletCalls += 1;
        return state.wallet();
      case 'catalog':
        state.catalogCalls += 1;
        return state.catalog();
      case 'begin':
        return options.begin ? options.begin() : { challenge: 'c-1' };
      case 'logout':
        return options.logout ? options.logout() : {};
      default:
        throw 'offline';
    }
  };
  return { handler, state };
}

const usageEvents = (run: PageRun) =>
  run.calls
    .filter((c) => c.command === 'report_usage')
    .flatMap((c) => (c.args.batch as { events: { event: string; target?: string; reason?: string }[] }).events);

const wallet = (change: Record<string, unknown> = {}) => ({
  id: 'acct-7',
  remaining: 249_980,
  limit: 250_000,
  resetsAt: Date.UTC(2027, 0, 15, 12),
  renewsAt: Date.UTC(2027, 0, 15, 12),
  plan: 'com.mirabont.annual.plus',
  store: 'apple',
  ...change,
});

describe('plans dialog', () => {
  it('opens from the sign-in body, shows both stores, opens them and closes', async () => {
    const service = plansService({ store: (platform) => (platform === 'android' ? Promise.reject('store_unavailable') : null) });
    const run = await openPage(service.handler);
    const page = run.page;
    await page.click('button.sync');
    await page.click('dialog.panel [data-plans]');
    await page.waitForSelector('dialog.plans[open] .tiers');
    expect(await page.textContent('#plans-title')).toBe('Plans');
    expect(await page.$('dialog.plans .balance')).toBeNull();
    expect(service.state.walletCalls).toBe(0);  // no wallet while signed out
    expect(await page.$$eval('dialog.plans .tiers [data-tier]', (b) => b.map((e) => [e.getAttribute('data-tier'), e.getAttribute('aria-pressed')]))).toEqual([
      ['Basic', 'true'],
      ['Plus', 'false'],
      ['Pro', 'false'],
    ]);
    // Choosing Plus and then the yearly term keeps Plus and names both in the mobile heading.
    await page.click('dialog.plans [data-tier=Plus]');
    await page.click('dialog.plans .terms button:has-text("Yearly")');
    expect(await page.getAttribute('dialog.plans [data-tier=Plus]', 'aria-pressed')).toBe('true');
    expect(await page.textContent('dialog.plans .mobile h3')).toBe('Subscribe on mobile · Plus · Yearly');
    expect(await page.textContent('dialog.plans')).toContain('Tokens reset every month, even with yearly billing.');
    // Both stores, each with a QR image that the browser decodes at its size.
    const images = await page.$$eval('dialog.plans .stores button', (buttons) =>
      buttons.map((b) => {
        const img = b.querySelector('img')!;
        return [b.textContent, img.naturalWidth, img.naturalHeight, img.src.startsWith('data:image/png;base64,')];
      }),
    );
    expect(images).toEqual([
      ['App Store', 222, 222, true],
      ['Google Play', 246, 246, true],
    ]);
    await page.click('dialog.plans [data-store=ios]');
    await expect.poll(() => usageEvents(run).some((e) => e.event === 'store_open' && e.target === 'ios')).toBe(true);
    expect(await page.$('dialog.plans [role=alert]')).toBeNull();
    await page.click('dialog.plans [data-store=android]');
    await page.waitForSelector('dialog.plans p.notice[role=alert]');
    expect(await page.textContent('dialog.plans p.notice[role=alert]')).toBe('Could not open the store.');
    await expect
      .poll(() => usageEvents(run).find((e) => e.event === 'store_failure'))
      .toEqual(expect.objectContaining({ target: 'android', reason: 'unknown' }));
    expect(run.calls.filter((c) => c.command === 'open_subscription_store').map((c) => c.args)).toEqual([
      { platform: 'ios' },
      { platform: 'android' },
    ]);
    expect(usageEvents(run).filter((e) => e.event === 'plans_view')).toHaveLength(1);
    // Keyboard shortcuts are ignored while the dialog is open.
    await page.keyboard.press('Control+k');
    expect(await page.getAttribute('dialog.panel', 'data-kind')).toBe('phone');
    await page.click('dialog.plans button.close');
    await page.waitForSelector('dialog.plans', { state: 'detached' });
    expect(await page.getAttribute('dialog.panel', 'data-kind')).toBe('phone');
    expect(await page.evaluate(() => (document.querySelector('dialog.panel') as HTMLDialogElement).open)).toBe(true);
    // Opening again loads the catalog again and forgets the chosen tier.
    const catalogCalls = service.state.catalogCalls;
    await page.click('dialog.panel [data-plans]');
    await page.waitForSelector('dialog.plans[open] .tiers');
    expect(service.state.catalogCalls).toBe(catalogCalls + 1);
    expect(await page.getAttribute('dialog.plans [data-tier=Basic]', 'aria-pressed')).toBe('true');
    // "Sign in" closes the dialog and leaves the account panel open for it.
    await page.click('dialog.plans .mobile button.primary');
    await page.waitForSelector('dialog.plans', { state: 'detached' });
    expect(await page.getAttribute('dialog.panel[open]', 'data-kind')).toBe('phone');
    await run.close();
  });

  it('shows the balance from the account body, only the store of the subscription, and refreshes', async () => {
    const service = plansService({
      owner: 'acct-7',
      wallet: () => wallet(),
      catalog: () => ({ plans: [] }),
    });
    const run = await openPage(service.handler);
    const page = run.page;
    await page.click('button.sync');
    await page.waitForSelector('dialog.panel [data-plans]:has-text("249,980 tokens left")');
    expect(await page.textContent('dialog.panel [data-plans]')).toContain('plus');
    await page.click('dialog.panel [data-plans]');
    await page.waitForSelector('dialog.plans[open]');
    // A catalog that fails its check offers "Try again", which loads it anew.
    await page.waitForSelector('dialog.plans .catalog-failed');
    expect(await page.textContent('dialog.plans .catalog-failed')).toContain('Could not load plans.');
    service.state.catalog = () => CATALOG;
    await page.click('dialog.plans .catalog-failed button');
    await page.waitForSelector('dialog.plans .tiers');
    const balance = await page.textContent('dialog.plans .balance');
    expect(balance).toContain('ada@example.test');
    expect(balance).toContain('Plus · Yearly');
    expect(balance).toContain('249,980 tokens left');
    expect(balance).toContain('Next token reset · Jan 15, 2027');
    expect(balance).not.toContain('Subscription period ends');  // the same day as the reset
    expect(await page.getAttribute('dialog.plans .terms button[aria-pressed=true]', 'aria-pressed')).toBe('true');
    expect(await page.textContent('dialog.plans .terms button[aria-pressed=true]')).toBe('Yearly');
    expect(await page.textContent('dialog.plans [data-tier=Plus]')).toContain('Current plan');
    expect(await page.getAttribute('dialog.plans [data-tier=Pro]', 'aria-pressed')).toBe('true');
    expect(await page.textContent('dialog.plans .mobile h3')).toBe('Current plan · App Store');
    expect(await page.$$eval('dialog.plans .stores button', (b) => b.map((e) => e.textContent))).toEqual(['App Store']);
    const before = service.state.walletCalls;
    service.state.wallet = () => wallet({ remaining: 1_500 });
    await page.click('dialog.plans [data-refresh-plans]');
    await page.waitForSelector('dialog.plans .balance:has-text("1,500 tokens left")');
    expect(service.state.walletCalls).toBe(before + 1);
    await page.keyboard.press('Escape');
    await page.waitForSelector('dialog.plans', { state: 'detached' });
    await run.close();
  });

  it('a wallet of another account or an expired session shows why there is no balance', async () => {
    const service = plansService({ owner: 'acct-7', wallet: () => wallet({ id: 'acct-8' }) });
    const run = await openPage(service.handler);
    const page = run.page;
    await page.click('button.sync');
    await page.waitForSelector('dialog.panel [data-plans]:has-text("Could not check your subscription.")');
    await run.close();
    const expired = plansService({ owner: 'acct-7', wallet: () => Promise.reject('unauthorized') });
    const second = await openPage(expired.handler);
    await second.page.click('button.sync');
    await second.page.click('dialog.panel [data-plans]');
    await second.page.waitForSelector('dialog.plans .balance-error');
    expect(await second.page.textContent('dialog.plans .balance-error')).toBe('Session expired. Sign out and sign in again.');
    await second.close();
  });

  it("a failed fetch of the dialog's module leaves the next Plans click free to fetch it again", async () => {
    const service = plansService({});
    let fetches = 0;
    const run = await openPage(service.handler, undefined, {
      prepare: (page) =>
        page.route(/\/src\/plans\/PlansDialog\.tsx(\?|$)/, (route) => (++fetches === 1 ? route.abort() : route.continue())),
    });
    const page = run.page;
    await page.click('button.sync');
    await page.click('dialog.panel [data-plans]');
    await expect.poll(() => fetches).toBe(1);
    // Clicked until the dialog shows: a click while the failure is still on its way is refused
    // as the dialog already opening. The click is the element's own, which does not wait for the
    // dialog that covers it once it opens.
    await expect
      .poll(async () => {
        await page.evaluate(() => document.querySelector<HTMLButtonElement>('dialog.panel [data-plans]')?.click());
        return page.isVisible('dialog.plans[open] .tiers');
      })
      .toBe(true);
    expect(fetches).toBe(2);
    await run.close();
  });

  it('opens with "Not enough tokens." when a busy action fails with insufficient_tokens', async () => {
    const service = plansService({ begin: () => Promise.reject('insufficient_tokens') });
    const run = await openPage(service.handler);
    const page = run.page;
    await page.click('button.sync');
    await page.fill('.email-step input[type=email]', 'ada@example.test');
    await page.click('.email-step button[type=submit]');
    await page.waitForSelector('dialog.plans[open] p.notice[role=status]');
    expect(await page.textContent('dialog.plans p.notice')).toBe('Not enough tokens.');
    expect(await page.$('dialog.panel .alert')).toBeNull();
    await run.close();
  });

  it('a refresh that brings more tokens turns the "Not enough tokens." notice off', async () => {
    const service = plansService({
      owner: 'acct-7',
      wallet: () => wallet({ remaining: 100, plan: null, store: null }),
      logout: () => Promise.reject('insufficient_tokens'),
    });
    const run = await openPage(service.handler);
    const page = run.page;
    await page.click('button.sync');
    await page.waitForSelector('dialog.panel [data-plans]:has-text("100 tokens left")');
    await page.click('dialog.panel .account button:has-text("Sign out")');
    await page.click('dialog.panel .confirm button.primary');
    await page.waitForSelector('dialog.plans[open] p.notice');
    // The refresh on opening reported no more tokens: the notice stays.
    await page.waitForSelector('dialog.plans [data-refresh-plans]:not([disabled])');
    expect(await page.textContent('dialog.plans p.notice')).toBe('Not enough tokens.');
    expect(await page.textContent('dialog.plans .balance')).toContain('Free trial');
    expect(await page.$$eval('dialog.plans .stores button', (b) => b.map((e) => e.textContent))).toEqual(['App Store', 'Google Play']);
    service.state.wallet = () => wallet({ remaining: 5_000, plan: null, store: null });
    await page.click('dialog.plans [data-refresh-plans]');
    await page.waitForSelector('dialog.plans .balance:has-text("5,000 tokens left")');
    expect(await page.$('dialog.plans p.notice')).toBeNull();
    await run.close();
  });
});
