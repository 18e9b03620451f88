// The smoke-test driver in Chromium. The page is built with the driver's test switch naming the
// update check, and runs against the real native side in smoke-test mode (the bridge console
// with --smoke): the verdict that the console prints must be that one failure text, every one
// of the ten steps must have run, and the extra instances must be gone at the end. A driver
// module that cannot be loaded must give a verdict holding the load error's text.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { memoryStore, openPage, startHarnessWith, stopHarness } from './harness';
import { bridgeConsole, consoleBuilt } from './native-console';

const FORCED = 'Update check did not complete';

beforeAll(() => startHarnessWith({ __SMOKE_FORCED_FAILURE__: JSON.stringify(FORCED) }));
afterAll(stopHarness);

// Records every step the driver marks on the document element, and every extra instance it
// mounts, in order.
const watchRun = () => {
  const seen = { steps: [] as string[], instances: [] as string[] };
  (window as unknown as { __seen: typeof seen }).__seen = seen;
  addEventListener('DOMContentLoaded', () => {
    new MutationObserver(() => {
      const step = document.documentElement.dataset.smokeStep;
      if (step && seen.steps[seen.steps.length - 1] !== step) seen.steps.push(step);
    }).observe(document.documentElement, { attributes: true, attributeFilter: ['data-smoke-step'] });
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of Array.from(change.addedNodes)) {
          if (node instanceof HTMLElement && node.dataset.instance) seen.instances.push(node.dataset.instance);
        }
      }
    }).observe(document.body, { childList: true });
  });
};

describe.skipIf(!consoleBuilt)('the smoke driver against the native side in smoke-test mode', () => {
  it('reports only the check that was made to fail, after running all ten steps', async () => {
    // The program's 45 s watchdog is not under test here: a loaded machine may need longer to
    // drive the page in Chromium, and the test's own hang limit bounds the run.
    const native = bridgeConsole(['--smoke', '--watchdog-ms', '240000']);
    try {
      const run = await openPage(native.handler, undefined, {
        prepare: (page) => page.addInitScript(watchRun),
      });
      const { code, lines, stderr } = await native.ended;
      const seen = await run.page.evaluate(() => (window as unknown as { __seen: { steps: string[]; instances: string[] } }).__seen);
      const left = await run.page.evaluate(() => document.querySelectorAll('[data-instance]').length);
      await run.close();

      expect(lines).toContain('MIRABONT_WEBVIEW_SMOKE=false');
      expect(stderr.trim().split('\n').at(-1)).toBe(FORCED);
      expect(code).toBe(2);
      expect(seen.steps.map((step) => Number.parseInt(step, 10))).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
      // Steps 8 to 10 each mount one more instance of the main component and remove it again.
      expect(seen.instances).toEqual(['billing', 'upload', 'note drop']);
      expect(left).toBe(0);
    } finally {
      native.stop();
    }
  });
});

describe('a driver module that cannot be loaded', () => {
  it('gives a verdict that holds the load error', async () => {
    const store = memoryStore({ smoke: true });
    const finished: { passed?: unknown; failure?: unknown }[] = [];
    const run = await openPage(
      (command, args) => {
        if (command === 'smoke_finish') return void finished.push(args);
        return store.handler(command, args);
      },
      undefined,
      { prepare: (page) => page.route('**/src/smoke/smoke.ts*', (route) => route.abort()) },
    );
    await expect.poll(() => finished.length).toBe(1);
    expect(finished[0]?.passed).toBe(false);
    expect(String(finished[0]?.failure)).toMatch(/smoke\/smoke\.ts/);
    await run.close();
  });
});
