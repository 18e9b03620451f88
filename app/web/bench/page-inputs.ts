// The inputs the input benches time, each as a user gives it: on the calendar, the task list,
// search and the notes. Each sample is one input, timed in the page by the probe; what comes
// before it (opening a dialog, starting a drag) and after it is not timed, and the page rests
// after each step. The functions handed to `page.evaluate` run in the page and so hold all
// they need.
import type { Page } from 'playwright-core';
import type { Probe, Sample } from './page-probe';
import { BENCH_DROP } from './workspaces';

export type Screen = keyof typeof TABS;

export interface Input {
  name: string;
  // The screen the input is given on (its group's unless named): the bench shows it first.
  screen?: Screen;
  // Once on each page before its samples, and once after them.
  before?: (page: Page) => Promise<unknown>;
  after?: (page: Page) => Promise<unknown>;
  // Before and after each sample; `n` counts the page's samples of this input from 0.
  prepare?: (page: Page, n: number) => Promise<unknown>;
  sample: (page: Page, n: number) => Promise<Sample>;
  reset?: (page: Page, n: number) => Promise<unknown>;
  // Taken once on each page, with no warm-up (a first time, which the next ones are not).
  once?: boolean;
}

type Window_ = Window & { __probe: Probe; __bench: Record<string, unknown> };

// Waits for the page to rest (for at most the probe's quiet limit); `lastRest` says whether
// it did, the last time.
const rested = new WeakMap<Page, boolean>();
export async function rest(page: Page): Promise<boolean> {
  const done = await page.evaluate(() => (window as unknown as Window_).__probe.quiet());
  rested.set(page, done);
  return done;
}
export const lastRest = (page: Page) => rested.get(page) ?? true;

// Clears what a failed sample may have left: an open dialog, a drag.
export async function recover(page: Page): Promise<void> {
  await page.evaluate(() => {
    document.querySelector<HTMLDialogElement>('dialog[open]')?.close();
    for (const element of Array.from(document.querySelectorAll('.dragging')))
      element.dispatchEvent(new DragEvent('dragend', { bubbles: true, cancelable: true, dataTransfer: new DataTransfer() }));
  });
  await rest(page);
}

const TABS = { calendar: 1, tasks: 2, notes: 3 } as const;

export async function showTab(page: Page, tab: Screen) {
  if (await page.$(`nav button:nth-child(${TABS[tab]}).active`)) return;
  await page.click(`nav button:nth-child(${TABS[tab]})`);
  await rest(page);
}

async function closeDialog(page: Page) {
  await page.evaluate(() => document.querySelector<HTMLDialogElement>('dialog[open]')?.close());
  await page.waitForSelector('dialog[open]', { state: 'detached' });
  await rest(page);
}

// Opens the editor of the first open task.
async function openFirstTask(page: Page) {
  await page.evaluate(() => document.querySelector<HTMLElement>('.task-section.open .task-row .row-main')!.click());
  await page.waitForSelector('dialog[open] form.plan-editor');
  await rest(page);
}

// Types `text` into the field as its value, the way an input event brings it.
function typeInto(page: Page, selector: string, text: string) {
  return page.evaluate(
    ({ selector, text }) => {
      const field = document.querySelector<HTMLInputElement>(selector)!;
      field.value = text;
      field.dispatchEvent(new InputEvent('input', { bubbles: true, data: text.slice(-1), inputType: 'insertText' }));
    },
    { selector, text },
  );
}

// A key in a field: one more letter, then the frame that shows it.
const keyIn = (selector: string) => (page: Page, n: number) =>
  page.evaluate(
    ({ selector, n }) => {
      const field = document.querySelector<HTMLInputElement>(selector)!;
      field.focus();
      const text = `${field.value}${'abcdefgh'[n % 8]}`;
      return (window as unknown as Window_).__probe.measure(
        () => {
          field.value = text;
          field.dispatchEvent(new InputEvent('input', { bubbles: true, data: text.slice(-1), inputType: 'insertText' }));
        },
        () => field.value === text,
        'a key',
      );
    },
    { selector, n },
  );

// Clicks what `selector` finds; the change shows once `shown` (a function's text, run in the
// page with the bench's state) holds.
const clickUntil = (selector: string, shown: string, label: string) => (page: Page) =>
  page.evaluate(
    ({ selector, shown, label }) => {
      const bench = (window as unknown as Window_).__bench;
      const check = new Function('bench', `return (${shown})`) as (bench: unknown) => boolean;
      return (window as unknown as Window_).__probe.measure(
        () => document.querySelector<HTMLElement>(selector)!.click(),
        () => check(bench),
        label,
      );
    },
    { selector, shown, label },
  );

// Remembers values for a later `shown` check (in `window.__bench`).
const remember = (page: Page, values: Record<string, unknown>) =>
  page.evaluate((values) => {
    const w = window as unknown as Window_;
    w.__bench = { ...(w.__bench ?? {}), ...values };
  }, values);

const dialogClosed = "!document.querySelector('dialog[open]')";

// A new title typed in an open editor, then its save button clicked, until the dialog has
// closed and the title shows in the list.
const savedFromEditor = (
  name: string,
  open: (page: Page) => Promise<unknown>,
  prefix: string,
  form: string,
  button: string,
  shownIn: string,
): Input => ({
  name,
  prepare: async (page, n) => {
    await open(page);
    const title = `${prefix} ${n}`;
    await typeInto(page, `dialog[open] ${form} input[type=text]`, title);
    await remember(page, { title });
    await rest(page);
  },
  sample: clickUntil(`dialog[open] ${form} ${button}`, `${dialogClosed} && ${textShown(shownIn, 'title')}`, name),
});
const textShown = (selector: string, key: string) =>
  `Array.from(document.querySelectorAll(${JSON.stringify(selector)})).some((e) => e.textContent === bench.${key})`;

// The calendar: an event of the bench's own, saved, moved and deleted in the week view.
const benchEvent = (last: boolean) =>
  `(() => { const all = Array.from(document.querySelectorAll('.week .event')).filter((e) => e.querySelector('strong')?.textContent?.startsWith('Bench event')); return all[${last ? 'all.length - 1' : '0'}]; })()`;

async function openBenchEvent(page: Page, last: boolean) {
  const title = await page.evaluate((find) => {
    const block = (new Function(`return ${find}`) as () => HTMLElement | undefined)();
    if (!block) throw new Error('no bench event left in the week view');
    block.click();
    return block.querySelector('strong')!.textContent!;
  }, benchEvent(last));
  await page.waitForSelector('dialog[open] form.plan-editor');
  await rest(page);
  return title;
}

const calendarInputs: Input[] = [
  savedFromEditor('save an event', (page) => openBenchEvent(page, true), 'Bench event saved', 'form.plan-editor', 'button[type=submit]', '.week .event strong'),
  {
    name: 'drop an event on the week board',
    // "Bench drop" goes from today to tomorrow (or yesterday, where tomorrow is in the next
    // week) at 06:00 and back, each time alone in its hour.
    prepare: async (page) => {
      await page.evaluate((title) => {
        const key = (offset: number) => new Date(Date.now() + offset * 86_400_000).toISOString().slice(0, 10);
        const block = Array.from(document.querySelectorAll<HTMLElement>('.week .event')).find(
          (e) => e.querySelector('strong')?.textContent === title,
        )!;
        const from = block.closest<HTMLElement>('.day')!.getAttribute('aria-label');
        const to = [key(0), key(1), key(-1)].find((day) => day !== from && document.querySelector(`.day[aria-label="${day}"]`))!;
        const column = document.querySelector<HTMLElement>(`.day[aria-label="${to}"]`)!;
        const slot = column.querySelectorAll<HTMLElement>('.slot')[6]!.getBoundingClientRect();
        const y = slot.top + slot.height * 0.3;
        const dataTransfer = new DataTransfer();
        const top = block.getBoundingClientRect().top + 1;
        const send = (element: HTMLElement, type: string, clientY: number) =>
          element.dispatchEvent(
            new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer, clientX: element.getBoundingClientRect().x + 5, clientY }),
          );
        send(block, 'dragstart', top);
        send(column, 'dragover', y);
        const w = window as unknown as Window_;
        w.__bench = { ...(w.__bench ?? {}), drop: { block, column, y, to, send, title } };
      }, BENCH_DROP);
      await rest(page);
    },
    sample: (page) =>
      page.evaluate(() => {
        type Drop = { block: HTMLElement; column: HTMLElement; y: number; to: string; title: string; send: (e: HTMLElement, type: string, y: number) => boolean };
        const drop = (window as unknown as Window_).__bench.drop as Drop;
        return (window as unknown as Window_).__probe.measure(
          () => {
            drop.send(drop.column, 'drop', drop.y);
            drop.send(drop.block, 'dragend', 0);
          },
          () =>
            Array.from(document.querySelectorAll(`.day[aria-label="${drop.to}"] .event strong`)).some((e) => e.textContent === drop.title),
          'drop an event',
        );
      }),
  },
  {
    name: 'delete an event',
    prepare: async (page) => {
      const title = await openBenchEvent(page, false);
      await page.click('dialog[open] form.plan-editor button.danger');
      await page.waitForSelector('dialog[open] .remove-confirm');
      await remember(page, { title });
      await rest(page);
    },
    sample: clickUntil(
      'dialog[open] .remove-confirm button.delete',
      `${dialogClosed} && !${textShown('.week .event strong', 'title')}`,
      'delete an event',
    ),
  },
];

// A result row, or the line that says there is none.
const RESULTS = 'dialog[open] .search-panel .results .item-row, dialog[open] .search-panel .results .empty';

const searchInputs: Input[] = [
  {
    name: 'open search (empty query)',
    sample: clickUntil('button.search', `document.querySelector(${JSON.stringify(RESULTS)}) !== null`, 'open search'),
    reset: closeDialog,
  },
  ...[1, 2].map(
    (letters): Input => ({
      name: letters === 1 ? 'first letter typed in search' : 'second letter typed in search',
      prepare: async (page) => {
        await page.click('button.search');
        await page.waitForSelector(RESULTS);
        if (letters === 2) await typeInto(page, 'dialog[open] .search-panel input', 'i');
        await rest(page);
      },
      sample: (page) =>
        page.evaluate((text) => {
          const field = document.querySelector<HTMLInputElement>('dialog[open] .search-panel input')!;
          return (window as unknown as Window_).__probe.measure(
            () => {
              field.value = text;
              field.dispatchEvent(new InputEvent('input', { bubbles: true, data: text.slice(-1), inputType: 'insertText' }));
            },
            () => field.value === text,
            'search letter',
          );
        }, 'it'.slice(0, letters)),
      reset: closeDialog,
    }),
  ),
];

// The first open task row and its title; drag events on task rows with one data transfer.
const dragSetup = `
  const rows = () => Array.from(document.querySelectorAll('.task-section.open .task-row'));
  const w = window;
  const drag = (w.__bench.drag ??= { dataTransfer: new DataTransfer() });
  const send = (element, type, y) => element.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: drag.dataTransfer, clientX: element.getBoundingClientRect().x + 40, clientY: y }));
  const lower = (element) => { const box = element.getBoundingClientRect(); return box.top + box.height * 0.75; };
`;
const inPage = (body: string) => (page: Page, n = 0) =>
  page.evaluate(
    ({ body, n }) => {
      const w = window as unknown as Window_;
      w.__bench ??= {};
      return (new Function('n', body) as (n: number) => unknown)(n);
    },
    { body: `${dragSetup}\n${body}`, n },
  );

const startDrag = inPage(`
  const row = rows()[0];
  drag.row = row;
  drag.title = row.querySelector('.row-main').textContent;
  send(row, 'dragstart', row.getBoundingClientRect().top + 5);
`);
const endDrag = async (page: Page) => {
  await inPage(`
    const row = drag.row?.isConnected ? drag.row : document.querySelector('.task-row.dragging') ?? rows()[0];
    send(row, 'dragend', 0);
    w.__bench.drag = undefined;
  `)(page);
  await rest(page);
};
const overThird = inPage(`
  const target = rows()[2];
  drag.target = target;
  send(target, 'dragover', lower(target));
`);
const measureDrop = inPage(`
  const target = drag.target;
  return w.__probe.measure(
    () => {
      send(target, 'drop', lower(target));
      send(drag.row, 'dragend', 0);
    },
    () => document.querySelector('.task-section.open .task-row .row-main')?.textContent !== drag.title,
    'drop a task',
  ).finally(() => (w.__bench.drag = undefined));
`) as (page: Page) => Promise<Sample>;

const dropInput = (name: string, once: boolean): Input => ({
  name,
  once,
  prepare: async (page) => {
    await startDrag(page);
    await rest(page);
    await overThird(page);
    await rest(page);
  },
  sample: measureDrop,
});

const taskInputs: Input[] = [
  {
    name: 'open the task list',
    screen: 'calendar',
    prepare: (page) => showTab(page, 'calendar'),
    sample: clickUntil('nav button:nth-child(2)', "document.querySelector('.task-row') !== null", 'open the task list'),
  },
  dropInput('first drop on a list never ordered by hand', true),
  {
    name: 'complete a task',
    sample: inPage(`
      const row = rows()[0];
      const title = row.querySelector('.row-main').textContent;
      return w.__probe.measure(
        () => row.querySelector('.toggle').click(),
        () => !row.isConnected || !row.closest('.task-section.open') || row.querySelector('.row-main')?.textContent !== title,
        'complete a task',
      );
    `) as (page: Page) => Promise<Sample>,
  },
  {
    name: 'start dragging a task',
    sample: inPage(`
      const row = rows()[0];
      drag.row = row;
      drag.title = row.querySelector('.row-main').textContent;
      return w.__probe.measure(
        () => send(row, 'dragstart', row.getBoundingClientRect().top + 5),
        () => document.querySelector('.dragging') !== null,
        'start dragging',
      );
    `) as (page: Page) => Promise<Sample>,
    reset: endDrag,
  },
  {
    name: 'drag over another task',
    // One drag for all the samples, crossing from one row to the next.
    before: async (page) => {
      await startDrag(page);
      await rest(page);
    },
    sample: inPage(`
      const target = rows()[2 + (n % 2)];
      return w.__probe.measure(
        () => send(target, 'dragover', lower(target)),
        () => target.classList.contains('drop-after'),
        'drag over a task',
      );
    `) as (page: Page, n: number) => Promise<Sample>,
    after: endDrag,
  },
  dropInput('drop (new order saved)', false),
  {
    name: 'open a task',
    sample: clickUntil('.task-section.open .task-row .row-main', "document.querySelector('dialog[open] form.plan-editor') !== null", 'open a task'),
    reset: closeDialog,
  },
  {
    name: "a key in a task's title field",
    before: openFirstTask,
    sample: keyIn('dialog[open] form.plan-editor input[type=text]'),
    after: closeDialog,
  },
  {
    name: "a key in a task's subtask field",
    before: openFirstTask,
    sample: keyIn('dialog[open] form.plan-editor .subtask-add input'),
    after: closeDialog,
  },
  savedFromEditor('save a task', openFirstTask, 'Saved task', 'form.plan-editor', 'button[type=submit]', '.task-row .row-main'),
  {
    name: 'the 30 s clock tick while the task list shows',
    sample: (page) =>
      page.evaluate(() => {
        const probe = (window as unknown as Window_).__probe;
        return probe.measure(() => probe.tick(), () => true, 'the clock tick');
      }),
  },
];

async function openFirstNote(page: Page) {
  const id = await page.evaluate(() => {
    const row = document.querySelector<HTMLElement>('.note-row')!;
    row.click();
    return row.dataset.id!;
  });
  await page.waitForSelector('dialog[open] .note-dialog');
  await rest(page);
  return id;
}

const noteInputs: Input[] = [
  {
    name: 'open the notes',
    screen: 'tasks',
    prepare: (page) => showTab(page, 'tasks'),
    sample: clickUntil('nav button:nth-child(3)', "document.querySelector('.note-row') !== null", 'open the notes'),
  },
  savedFromEditor('save a note', openFirstNote, 'Saved note', '.note-dialog', 'button.save', '.note-row span'),
  {
    name: 'delete a note',
    prepare: async (page) => {
      const id = await openFirstNote(page);
      await page.click('dialog[open] .note-dialog button.danger');
      await page.waitForSelector('dialog[open] .confirm');
      await remember(page, { id });
      await rest(page);
    },
    sample: clickUntil(
      'dialog[open] .confirm button.primary',
      `${dialogClosed} && !document.querySelector('.note-row[data-id="' + bench.id + '"]')`,
      'delete a note',
    ),
  },
];

const on = (screen: Screen, inputs: Input[]) => inputs.map((input) => ({ screen, ...input }));
export const INPUTS: Input[] = [
  ...on('calendar', [...calendarInputs, ...searchInputs]),
  ...on('tasks', taskInputs),
  ...on('notes', noteInputs),
];
