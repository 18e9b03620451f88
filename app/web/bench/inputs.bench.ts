// Every input of the page at 10,000 records (5,000 tasks, 1,000 notes) beside the same input
// at 100 (100 notes), in headless Chromium against the real native side (the bridge console,
// each page with a data folder of its own; a memory store where the console is not built).
// The two pages take turns, sample by sample; each row prints both medians of the frame and
// of the idle time, the ratios, and whether the 10,000 figure is within the goal:
// frame within max(50 ms, 2x the 100 figure), idle within max(100 ms, 2x).
// INPUT_ROUNDS sets the samples per input and page (5 unless set), after one to warm up;
// INPUT_ONLY, a part of input names, runs only those (the first start is left out then);
// INPUT_LARGE sets the larger page's records (its notes a tenth of them), for trying the bench;
// INPUT_MOTION=reduce runs both pages with reduced motion (no scene animations);
// INPUT_STORE=memory answers from a memory store even where the console is built, which
// leaves the page's own share of a save.
import { afterAll, beforeAll, it } from 'vitest';
import { memoryStore, openPage, startHarness, stopHarness, type NativeHandler, type PageRun } from '../tests/browser/harness';
import { bridgeConsole, consoleBuilt, type ConsoleRun } from '../tests/browser/native-console';
import { printInputRows, type InputRow } from './input-rows';
import { INPUTS, lastRest, recover, rest, showTab, type Input } from './page-inputs';
import { probePage, type Sample } from './page-probe';
import { firstFrame } from './first-start';
import { plannerWorkspace } from './workspaces';

const ROUNDS = Number(process.env.INPUT_ROUNDS ?? 5);
const LARGE = Number(process.env.INPUT_LARGE ?? 10_000);
const SIZES = [
  { records: 100, notes: 100 },
  { records: LARGE, notes: Math.round(LARGE / 10) },
] as const;
const ONLY = process.env.INPUT_ONLY;
const VIEWPORT = { width: 1320, height: 860 };
const MOTION = process.env.INPUT_MOTION === 'reduce' ? { reducedMotion: 'reduce' as const } : {};

interface Side {
  native: NativeHandler;
  stop(): void;
}

// A native side holding the workspace as stored.
const ON_CONSOLE = consoleBuilt && process.env.INPUT_STORE !== 'memory';

async function nativeSide(records: number, notes: number): Promise<Side> {
  const data = plannerWorkspace(records, notes);
  if (!ON_CONSOLE) {
    const store = memoryStore();
    store.state.data = data;
    store.state.version = 1;
    return { native: store.handler, stop: () => {} };
  }
  const native: ConsoleRun = bridgeConsole([]);
  await native.call('save', { owner: 'local', version: 0, data });
  return { native: native.handler, stop: native.stop };
}

const rows: InputRow[] = [];
const sides: Side[] = [];
const pages: PageRun[] = [];

beforeAll(async () => {
  await startHarness();
  for (const size of SIZES) {
    const side = await nativeSide(size.records, size.notes);
    sides.push(side);
    const run = await openPage(side.native, VIEWPORT, { prepare: probePage, ...MOTION });
    await run.page.waitForSelector('.board .event');
    await rest(run.page);
    pages.push(run);
  }
});
afterAll(async () => {
  for (const run of pages) await run.close().catch(() => {});
  await stopHarness();
  for (const side of sides) side.stop();
  const [small, large] = SIZES;
  const sized = (size: (typeof SIZES)[number]) => `${size.records.toLocaleString('en')} records (${size.notes.toLocaleString('en')} notes)`;
  printInputRows(
    `inputs: ${sized(large)} beside ${sized(small)}, headless Chromium${MOTION.reducedMotion ? ' (reduced motion)' : ''}, ${ON_CONSOLE ? 'bridge console' : 'memory store'}, median of ${ROUNDS}`,
    [small.records, large.records].map((records) => records.toLocaleString('en')) as [string, string],
    rows,
  );
});

// The samples of one input on both pages, and how many of them the page was not at rest for.
async function samplesOf(input: Input): Promise<InputRow> {
  const row: InputRow = { name: input.name, small: [], large: [], unrested: [0, 0] };
  const taken = [row.small, row.large];
  const counts = pages.map(() => 0);
  const one = async (side: number, keep: boolean) => {
    const { page } = pages[side]!;
    const n = counts[side]!++;
    // Each step ends once the page rests (or gave up waiting for it).
    if (input.prepare) await input.prepare(page, n);
    else await rest(page);
    const rested = lastRest(page);
    const sample = await input.sample(page, n);
    if (keep) {
      taken[side]!.push(sample);
      if (!rested) row.unrested![side]! += 1;
    }
    await input.reset?.(page, n);
  };
  for (const { page } of pages) {
    if (input.screen) await showTab(page, input.screen);
    await input.before?.(page);
    await rest(page);
  }
  const rounds = input.once ? 1 : ROUNDS;
  if (!input.once) for (let side = 0; side < pages.length; side++) await one(side, false);
  // Turns: large, small; small, large; ...
  for (let round = 0; round < rounds; round++) {
    const order = round % 2 === 0 ? [1, 0] : [0, 1];
    for (const side of order) await one(side, true);
  }
  for (const { page } of pages) {
    await input.after?.(page);
    await rest(page);
  }
  return row;
}

// One test per input, so that a slow page's inputs each get the whole test time.
for (const input of INPUTS.filter((entry) => !ONLY || entry.name.includes(ONLY))) {
  it(input.name, async () => {
    process.stderr.write(`inputs: ${input.name}\n`);
    try {
      rows.push(await samplesOf(input));
    } catch (error) {
      rows.push({ name: input.name, small: [], large: [], failure: error instanceof Error ? error.message.split('\n')[0]! : String(error) });
      for (const { page } of pages) await recover(page).catch(() => {});
    }
  });
}

// The first start: a page of its own each time, on the workspace as stored now.
it.skipIf(ONLY)('first start to a frame with items', async () => {
  const starts: Sample[][] = [[], []];
  for (let round = 0; round < ROUNDS + 1; round++) {
    const order = round % 2 === 0 ? [1, 0] : [0, 1];
    for (const side of order) {
      const sample = await firstFrame(sides[side]!.native, VIEWPORT, MOTION);
      if (round > 0) starts[side]!.push(sample);
    }
  }
  rows.push({ name: 'first start to a frame with items', small: starts[0]!, large: starts[1]! });
});
