import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { memoryStore, openPage, startHarness, stopHarness } from './harness';

beforeAll(startHarness);
afterAll(stopHarness);

describe('boot in a browser', () => {
  it('mounts the page with the boot record that load answered', async () => {
    const store = memoryStore();
    const run = await openPage(store.handler);
    await run.page.waitForSelector('#app main');
    expect(run.calls[0]?.command).toBe('load');
    await run.close();
  });

  it('shows the failure text when load fails', async () => {
    const run = await openPage((command) => {
      if (command === 'load') throw 'read_failed';
      return true;
    });
    await run.page.waitForFunction(() => document.getElementById('app')?.textContent?.includes('could not open'));
    expect(await run.page.textContent('#app')).toBe(
      'Mirabont could not open the calendar. Close other windows and restart. Your data has not been reset.',
    );
    await run.close();
  });
});
