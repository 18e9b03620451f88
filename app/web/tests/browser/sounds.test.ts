import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { soundClips } from '../../src/theme/sound/clips';
import { memoryStore, openPage, startHarness, stopHarness } from './harness';

beforeAll(startHarness);
afterAll(stopHarness);

const task = {
  kind: 'todo', title: 'Water the plants', at: null, hasTime: false, day: null, done: false, group: 'personal',
  recurrence: 'none', createdAt: Date.UTC(2026, 11, 1), reminders: null, subtasks: [], manualOrder: null,
  calendarOrder: null, listId: null,
};

describe('sounds in the planner', () => {
  it('completing a task plays the "done" sound of the chosen style, and nothing once sounds are off', async () => {
    const store = memoryStore();
    store.state.data = {
      plans: { '0f0e0d0c-0b0a-4909-8807-060504030201': { rev: 0, base: null, value: task, pending: '1f0e0d0c-0b0a-4909-8807-060504030201' } },
      cursor: 0, enabled: false, notes: [], flight: [], schema: 2,
    };
    store.state.version = 1;
    const run = await openPage(store.handler);
    const page = run.page;
    await page.waitForSelector('aside nav');
    await page.evaluate(() => {
      const played: string[] = ((window as unknown as { played: string[] }).played = []);
      HTMLMediaElement.prototype.play = function (this: HTMLMediaElement) {
        played.push(this.src);
        return Promise.resolve();
      };
    });
    const played = () => page.evaluate(() => (window as unknown as { played: string[] }).played);
    await page.click('nav button[aria-label="Tasks"]');
    await page.click('.task-row button.toggle');
    await expect.poll(played).toHaveLength(1);
    const clips = soundClips as Record<string, string>;
    const plinkDone = Object.entries(clips).find(([key]) => key.endsWith('plink_done.wav'))![1];
    expect((await played())[0]).toBe(plinkDone);

    await page.click('.sound-button');
    await page.click('input[role=switch]');
    await page.click('dialog .close');
    await page.click('.task-section.completed button.toggle');
    await expect.poll(() => store.state.saves).toBe(2);
    expect(await played()).toHaveLength(1);
    expect(await page.evaluate(() => localStorage.getItem('mirabont.sounds'))).toContain('"enabled":false');
    await run.close();
  });
});
