// How the real page looks where a wrong rule would show: the now line and the lanes of the
// week board, headings, the sync status icon, the editor's group chips, the fields' text
// colours, the panels' inner spacing, month strips, the day columns' entrance, the fonts each
// script is drawn with and the direction of the user's own text in Arabic.
// Measured in Chromium on computed styles and boxes, with the clock fixed where time matters.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Item, PlanEntry } from '../../src/model';
import { SETTINGS_ID } from '../../src/model';
import { A, B, C, item, task, workspaceOf } from '../model/fixtures';
import { memoryStore, openPage, startHarness, stopHarness, type NativeHandler } from './harness';

beforeAll(startHarness);
afterAll(stopHarness);

// Tuesday 6 January 2026; the reference zone and the browser are both UTC.
const TODAY = '2026-01-06';
const at = (time: string, day = TODAY) => Date.parse(`${day}T${time}:00Z`);
const clock = (time: string) => `${TODAY}T${time}:00Z`;
const entry = (value: Item): PlanEntry => ({ rev: 1, base: value, value });

function storeWith(plans: Record<string, PlanEntry>, language = 'en') {
  const store = memoryStore();
  const workspace = workspaceOf(plans, 'UTC');
  (workspace.plans[SETTINGS_ID]!.value as { uiLanguage?: string }).uiLanguage = language;
  store.state.data = workspace;
  store.state.version = 1;
  return store;
}

const ready = (page: Page, language = 'en') =>
  page.waitForFunction((lang) => document.documentElement.lang === lang && document.querySelector('.week'), language);

describe('the week board', () => {
  it.each(['00:20', '06:15', '14:30', '23:50'])('draws the now line at %s in today\'s column only', async (time) => {
    const run = await openPage(storeWith({}).handler, undefined, { clock: clock(time) });
    const { page } = run;
    await ready(page);
    const line = await page.evaluate((today) => {
      const lines = document.querySelectorAll('.week .now');
      const column = document.querySelector(`.week .day[aria-label="${today}"]`)!;
      const hour = document.querySelector('.week .hour')!.getBoundingClientRect().height;
      const now = column.querySelector('.now');
      return {
        count: lines.length,
        hours: now ? (now.getBoundingClientRect().top - column.getBoundingClientRect().top) / hour : null,
      };
    }, TODAY);
    const [h, m] = time.split(':').map(Number) as [number, number];
    expect(line.count).toBe(1);
    expect(line.hours).toBeCloseTo(h + m / 60, 1);
    await run.close();
  });

  it.each(['en', 'ar'])('in %s lays two close events side by side in day view, the earlier on the left', async (language) => {
    const store = storeWith(
      {
        [A]: entry(item({ title: 'Standup', at: at('09:00'), group: 'work' })),
        [B]: entry(item({ title: 'Dentist', at: at('09:30'), group: 'health' })),
      },
      language,
    );
    const run = await openPage(store.handler, undefined, { clock: clock('08:00') });
    const { page } = run;
    await ready(page, language);
    await page.click('.segments button:nth-child(1)');
    await page.waitForSelector('.week.single .event >> nth=1');
    const boxes = await page.evaluate(() => {
      const column = document.querySelector('.week .day')!.getBoundingClientRect();
      const hour = document.querySelector('.week .hour')!.getBoundingClientRect().height;
      return [...document.querySelectorAll<HTMLElement>('.week .event')].map((block) => {
        const box = block.getBoundingClientRect();
        return {
          title: block.title,
          left: (box.left - column.left) / column.width,
          width: box.width / column.width,
          top: (box.top - column.top) / hour,
        };
      });
    });
    expect(boxes).toEqual([
      { title: '09:00 Standup', left: expect.closeTo(0, 2), width: expect.closeTo(0.5, 2), top: expect.closeTo(9, 1) },
      { title: '09:30 Dentist', left: expect.closeTo(0.5, 2), width: expect.closeTo(0.5, 2), top: expect.closeTo(9.5, 1) },
    ]);
    await run.close();
  });

  it('runs the day columns\' entrance only when motion is welcome', async () => {
    for (const [reducedMotion, name] of [
      ['no-preference', 'fade-in'],
      ['reduce', 'none'],
    ] as const) {
      const run = await openPage(storeWith({}).handler, undefined, { reducedMotion });
      await ready(run.page);
      const names = await run.page.$$eval('.week .day', (days) => days.map((day) => getComputedStyle(day).animationName));
      expect(new Set(names)).toEqual(new Set([name]));
      await run.close();
    }
  });
});

describe('headings', () => {
  it('draws every screen\'s and panel\'s h2 at 22 px and section headings at 15 px', async () => {
    const store = storeWith({ [A]: entry(task({ title: 'Pay rent' })) });
    const run = await openPage(store.handler);
    const { page } = run;
    await ready(page);
    const size = (selector: string) => page.$eval(selector, (element) => getComputedStyle(element).fontSize);
    const sizes: Record<string, string> = {};
    sizes.board = await size('.board .toolbar h2');
    await page.click('.segments button[aria-label="List"]');
    sizes.list = await size('.agenda h3');
    await page.click('nav button:nth-child(2)');
    sizes.tasks = await size('.tasks .toolbar h2');
    sizes.section = await size('.task-section h3');
    await page.click('nav button:nth-child(3)');
    sizes.notes = await size('.notes .toolbar h2');
    await page.click('aside .search');
    sizes.panel = await size('dialog[open] #panel-title');
    expect(sizes).toEqual({ board: '22px', list: '15px', tasks: '22px', section: '15px', notes: '22px', panel: '22px' });
    await run.close();
  });
});

describe('the sync status button', () => {
  const conflicted = () => {
    const value = item({ title: 'Disputed', at: at('14:00') });
    return { [A]: { rev: 1, base: value, value, conflict: true } as PlanEntry };
  };
  // Signed in with sync on; the service answers every request with `answer`.
  const signedIn = (answer: () => unknown): NativeHandler => {
    const store = storeWith({});
    (store.state.data as { enabled: boolean }).enabled = true;
    return (command, args) => {
      if (command === 'load') return { ...(store.handler(command, args) as object), owner: 'acct', email: 'ada@example.test' };
      if (command === 'request') return answer();
      return store.handler(command, args);
    };
  };
  it.each([
    ['signed out, sync reachable', storeWith({}).handler, 'lucide-cloud-check', 'Sign in'],
    ['a conflict waiting', storeWith(conflicted()).handler, 'lucide-triangle-alert', 'Review conflict'],
    ['the service unreachable', signedIn(() => Promise.reject('offline')), 'lucide-cloud-off', 'Offline'],
  ])('shows the right icon with %s', async (_, handler, icon, title) => {
    const run = await openPage(handler);
    const { page } = run;
    await expect.poll(() => page.textContent('button.sync .sync-text > span')).toBe(title);
    expect(await page.$eval('button.sync > svg:first-child', (svg) => svg.getAttribute('class'))).toContain(icon);
    await run.close();
  });
});

// WCAG contrast of a colour against the colour below it, both as computed `rgb()` texts.
function contrast(front: string, back: string): number {
  const luminance = (colour: string) => {
    const [r, g, b] = (colour.match(/[\d.]+/g) ?? []).map(Number).map((v) => {
      const c = v / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    }) as [number, number, number];
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(front), luminance(back)].sort((x, y) => y - x) as [number, number];
  return (light + 0.05) / (dark + 0.05);
}

describe('the item editor', () => {
  it('fills the chosen group chip with its colour and keeps every chip\'s text readable', async () => {
    const run = await openPage(storeWith({}).handler);
    const { page } = run;
    await ready(page);
    await page.click('.board .add');
    await page.waitForSelector('dialog[open] .groups button');
    const chips = await page.$$eval('dialog[open] .groups button', (buttons) =>
      buttons.map((button) => {
        const style = getComputedStyle(button);
        const transparent = style.backgroundColor === 'rgba(0, 0, 0, 0)';
        return {
          group: button.className,
          pressed: button.getAttribute('aria-pressed'),
          text: style.color,
          fill: transparent ? getComputedStyle(button.closest('dialog')!).backgroundColor : style.backgroundColor,
          colour: style.getPropertyValue('--color').trim(),
          filled: !transparent,
        };
      }),
    );
    expect(chips.map((chip) => [chip.group, chip.pressed, chip.filled])).toEqual([
      ['work', 'true', true],
      ['personal', 'false', false],
      ['health', 'false', false],
      ['study', 'false', false],
    ]);
    for (const chip of chips) expect(contrast(chip.text, chip.fill), chip.group).toBeGreaterThan(4.5);
    // The chosen chip is filled with its group's own colour.
    const hex = chips[0]!.colour.replace('#', '');
    const rgb = [0, 2, 4].map((n) => parseInt(hex.slice(n, n + 2), 16)).join(', ');
    expect(chips[0]!.fill).toBe(`rgb(${rgb})`);
    await run.close();
  });

  const richNote = async (page: Page) => {
    await page.click('nav button[aria-label="Notes"]');
    await page.click('section.notes .primary');
    await page.click('dialog[open] .rich-switch');
  };

  // The last column names the element that draws the text, where it is not the field itself.
  it.each([
    ['the editor\'s title', (page: Page) => page.click('.board .add'), 'dialog[open] .plan-editor input[type=text]', ''],
    ['the sign-in e-mail', (page: Page) => page.click('button.sync'), 'dialog[open] input[type=email]', ''],
    ['the rich note editor', richNote, 'dialog[open] .rich-area .note-body', 'dialog[open] .rich-area .note-body p'],
  ])('draws what is typed into %s in the text colour, not the grey of the captions', async (_, open, field, drawn) => {
    const run = await openPage(storeWith({}).handler);
    const { page } = run;
    await ready(page);
    await open(page);
    await page.fill(field, 'ada@example.test');
    const colours = await page.$eval(drawn || field, (input) => ({
      value: getComputedStyle(input).color,
      page: getComputedStyle(document.documentElement).color,
    }));
    expect(colours.value).toBe(colours.page);
    await run.close();
  });

  // WebKit fills an empty date field with today's parts; only their colour tells them apart
  // from a chosen date.
  it('draws an empty date field in the placeholder grey and a chosen date in the text colour', async () => {
    const run = await openPage(storeWith({}).handler);
    const { page } = run;
    await ready(page);
    const field = 'dialog[open] .plan-editor input[dir=ltr]';
    const colour = () => page.$eval(field, (input) => getComputedStyle(input).color);
    const placeholder = () => page.$eval('dialog[open] input[type=text]', (input) => getComputedStyle(input, '::placeholder').color);
    const text = await page.evaluate(() => getComputedStyle(document.documentElement).color);
    await page.click('.board .add');
    await page.waitForSelector(field);
    expect(await colour()).toBe(text);
    await page.keyboard.press('Escape');
    await page.click('nav button[aria-label="Tasks"]');
    await page.click('section.tasks .primary');
    await page.waitForSelector('dialog[open] .subtask-add');
    const grey = await placeholder();
    expect(grey).not.toBe(text);
    expect(await colour()).toBe(grey);
    await page.fill(field, '2026-01-09T08:30');
    expect(await colour()).toBe(text);
    await page.locator('dialog[open] .switch-row input[role=switch]').nth(0).click();
    expect(await colour()).toBe(text);
    await page.fill(field, '');
    expect(await colour()).toBe(grey);
    await run.close();
  });

  // A right-to-left date-time field lays its parts out from the right, so 10:00 reads 00:10.
  it('keeps the date, time and reminder fields left-to-right in Arabic', async () => {
    const run = await openPage(storeWith({}, 'ar').handler);
    const { page } = run;
    await ready(page, 'ar');
    await page.click('.board .add');
    await page.waitForSelector('dialog[open] .plan-editor');
    await page.locator('dialog[open] .switch-row input[role=switch]').nth(1).click();
    const directions: Record<string, string> = {};
    const direction = (selector: string) => page.$eval(selector, (input) => getComputedStyle(input).direction);
    directions.title = await direction('dialog[open] input[type=text][required]');
    directions.dateTime = await direction('dialog[open] input[type=datetime-local]');
    directions.reminders = await direction('dialog[open] input[inputmode=numeric]');
    await page.locator('dialog[open] .switch-row input[role=switch]').nth(0).click();
    directions.date = await direction('dialog[open] input[type=date]');
    expect(directions).toEqual({ title: 'rtl', dateTime: 'ltr', reminders: 'ltr', date: 'ltr' });
    await run.close();
  });
});

describe('panels', () => {
  // Each way into a panel; every control must keep clear of the dialog's edges.
  const panels: [string, (page: Page) => Promise<unknown>][] = [
    ['edit', (page) => page.click('.board .add')],
    ['search', (page) => page.click('aside .search')],
    ['remove', async (page) => {
      await page.click('.week .event');
      await page.click('dialog[open] .actions .danger');
    }],
    ['note', async (page) => {
      await page.click('nav button:nth-child(3)');
      await page.click('.notes-toolbar .primary');
    }],
    ['voice', (page) => page.click('.voice-orb')],
    ['phone', (page) => page.click('button.sync')],
    ['sounds', (page) => page.click('.sound-button')],
  ];
  it.each(panels)('the %s panel keeps its fields and buttons inside its padding', async (kind, open) => {
    const store = storeWith({ [A]: entry(item({ title: 'Dentist', at: at('10:00') })) });
    const run = await openPage(store.handler, { width: 820, height: 620 }, { clock: clock('08:00') });
    const { page } = run;
    await ready(page);
    await open(page);
    await page.waitForSelector(`dialog[open][data-kind=${kind}] .panel-body > *`);
    const gaps = await page.$eval('dialog[open]', (dialog) => {
      const frame = dialog.getBoundingClientRect();
      const controls = [...dialog.querySelectorAll<HTMLElement>('input, select, textarea, button, .plain')].filter((control) => {
        const box = control.getBoundingClientRect();
        return !control.closest('header') && box.width > 0 && box.height > 0;
      });
      const boxes = controls.map((control) => control.getBoundingClientRect());
      return {
        count: controls.length,
        start: Math.min(...boxes.map((box) => box.left - frame.left)),
        end: Math.min(...boxes.map((box) => frame.right - box.right)),
      };
    });
    expect(gaps.count).toBeGreaterThan(0);
    expect(gaps.start).toBeGreaterThanOrEqual(16);
    expect(gaps.end).toBeGreaterThanOrEqual(16);
    await run.close();
  });
});

describe('the notes list', () => {
  it.each(['en', 'ar'])('in %s starts each row\'s icon and title at the row\'s start edge', async (language) => {
    const store = storeWith({}, language);
    const note = { kind: 'note', title: 'Shopping list', body: 'Apples', createdAt: 1, manualOrder: null };
    (store.state.data as { plans: Record<string, PlanEntry> }).plans[A] = { rev: 1, base: note, value: note } as PlanEntry;
    const run = await openPage(store.handler);
    const { page } = run;
    await ready(page, language);
    await page.click('nav button:nth-child(3)');
    await page.waitForSelector('.note-row');
    const gaps = await page.$eval('.note-row', (row) => {
      const box = row.getBoundingClientRect();
      const icon = row.querySelector('svg')!.getBoundingClientRect();
      const title = row.querySelector('span')!.getBoundingClientRect();
      const rtl = document.documentElement.dir === 'rtl';
      return { icon: Math.round(rtl ? box.right - icon.right : icon.left - box.left), title: Math.round(rtl ? icon.left - title.right : title.left - icon.right) };
    });
    expect(gaps.icon).toBeLessThanOrEqual(16);
    expect(gaps.title).toBeLessThanOrEqual(12);
    await run.close();
  });
});

describe('month strips', () => {
  it.each(['en', 'ar'])('in %s keep the time apart from the title', async (language) => {
    const store = storeWith(
      {
        [A]: entry(item({ title: 'Gym', at: at('13:00'), group: 'health' })),
        [B]: entry(item({ title: 'Lunch with the whole team', at: at('12:30'), group: 'personal' })),
        [C]: entry(item({ title: 'All day off', at: at('00:00'), hasTime: false, day: TODAY })),
      },
      language,
    );
    const run = await openPage(store.handler, undefined, { clock: clock('08:00') });
    const { page } = run;
    await ready(page, language);
    await page.click('.segments button:nth-child(3)');
    await page.waitForSelector('.month-board .strip >> nth=1');
    const strips = await page.$$eval('.month-board .strip', (all) =>
      all.map((strip) => {
        const time = strip.querySelector('.time')!.getBoundingClientRect();
        const title = strip.querySelector('.strip-title')!.getBoundingClientRect();
        const rtl = document.documentElement.dir === 'rtl';
        return { text: strip.querySelector('.time')!.textContent, gap: Math.round(rtl ? time.left - title.right : title.left - time.right) };
      }),
    );
    expect(strips.map((strip) => strip.text)).toEqual([language === 'ar' ? 'طوال اليوم' : 'All day', '12:30']);
    for (const strip of strips) expect(strip.gap).toBeGreaterThanOrEqual(4);
    await run.close();
  });
});

describe('fonts', () => {
  // The fonts Chromium really drew the greeting with, per language: no script falls through
  // to boxes or to a font of another script.
  it('draws each script with its own font', async () => {
    const run = await openPage(storeWith({}).handler);
    const { page } = run;
    await ready(page);
    const session = await page.context().newCDPSession(page);
    await session.send('DOM.enable');
    await session.send('CSS.enable');
    const fontsOf = async (selector: string) => {
      const { root } = await session.send('DOM.getDocument');
      const { nodeId } = await session.send('DOM.querySelector', { nodeId: root.nodeId, selector });
      const { fonts } = await session.send('CSS.getPlatformFontsForNode', { nodeId });
      return fonts.map((font) => font.familyName);
    };
    const expected: [string, RegExp][] = [
      ['en', /^Manrope/],
      ['ko', /^Noto Sans CJK KR$/],
      ['ja', /^Noto Sans CJK JP$/],
      ['zh-Hans', /^Noto Sans CJK SC$/],
      ['zh-Hant', /^Noto Sans CJK TC$/],
      ['ar', /^Noto Sans Arabic$/],
      ['th', /^Noto Sans Thai$/],
      ['hi', /^Noto Sans Devanagari$/],
    ];
    const seen: Record<string, string[]> = {};
    for (const [language] of expected) {
      await page.waitForSelector('aside select:not([disabled])');
      await page.selectOption('aside select', language);
      await page.waitForFunction((lang) => document.documentElement.lang === lang, language);
      // The greeting's letters, apart from the digits and signs Manrope draws in every language.
      seen[language] = (await fontsOf('.vista h1')).filter((family) => !family.startsWith('Manrope') || language === 'en');
    }
    for (const [language, family] of expected) expect(seen[language], language).toEqual([expect.stringMatching(family)]);
    await run.close();
  });
});

describe('the user\'s own text in Arabic', () => {
  const TITLE = 'Ann\'s <note> & "co"';
  const note = { kind: 'note', title: TITLE, body: TITLE, createdAt: 1, manualOrder: null };
  const subtasks = [{ id: B, title: TITLE, is_done: false }];
  function arabicStore() {
    const store = storeWith({ [A]: entry(task({ title: TITLE, subtasks })) }, 'ar');
    (store.state.data as { plans: Record<string, PlanEntry> }).plans[C] = { rev: 1, base: note, value: note } as PlanEntry;
    return store;
  }
  const openTask = async (page: Page) => {
    await page.click('nav button:nth-child(2)');
    await page.click('.task-row .row-main');
  };
  const openNote = async (page: Page) => {
    await page.click('nav button:nth-child(3)');
    await page.click('.note-row');
    await page.waitForSelector('dialog[open] .note-dialog');
  };

  // Laid out right to left, a Latin title's closing quote and bracket jump to its front: the
  // first character must stay left of the last.
  it.each([
    ['a note row', (page: Page) => page.click('nav button:nth-child(3)'), '.note-row span'],
    ['a subtask', openTask, 'dialog[open] .subtasks span'],
    ['the delete confirmation', async (page: Page) => {
      await openTask(page);
      await page.click('dialog[open] .plan-editor .danger');
    }, 'dialog[open] .remove-confirm span'],
  ])('shows a Latin title in %s in its typed order', async (_, open, selector) => {
    const run = await openPage(arabicStore().handler);
    const { page } = run;
    await ready(page, 'ar');
    await open(page);
    await page.waitForSelector(selector);
    const order = await page.$eval(selector, (element) => {
      const text = element.firstChild as Text;
      const range = document.createRange();
      const left = (from: number) => {
        range.setStart(text, from);
        range.setEnd(text, from + 1);
        return range.getBoundingClientRect().left;
      };
      return { text: text.data, inOrder: left(text.length - 1) > left(0) };
    });
    expect(order).toEqual({ text: TITLE, inOrder: true });
    await run.close();
  });

  // An empty field reads from the page's side; typed text takes its own direction.
  it.each([
    ['the item editor\'s title', openTask, 'dialog[open] .plan-editor input[type=text][required]'],
    ['the note title', openNote, 'dialog[open] .note-dialog input[type=text]'],
    ['the note text', openNote, 'dialog[open] .note-dialog textarea'],
  ])('lays out %s in the direction of what is typed', async (_, open, field) => {
    const run = await openPage(arabicStore().handler);
    const { page } = run;
    await ready(page, 'ar');
    await open(page);
    await page.waitForSelector(field);
    const direction = () => page.$eval(field, (input) => getComputedStyle(input).direction);
    const directions = [await direction()];
    await page.fill(field, 'موعد الطبيب');
    directions.push(await direction());
    await page.fill(field, '');
    directions.push(await direction());
    expect(directions).toEqual(['ltr', 'rtl', 'rtl']);
    await run.close();
  });
});
