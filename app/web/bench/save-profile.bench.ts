// Where one saving input's time goes at 10,000 records, on demand (make bench leaves it out):
// the input (PROFILE_INPUT, a part of an input name) is given once to warm up and then under a
// Chromium CPU profile, against the bridge console. Prints the page's busy time by function
// (self time, the largest first), the garbage collector's share, and how long the console's
// answers took as the harness saw them. Writes the profile to PROFILE_OUT when set.
import { writeFileSync } from 'node:fs';
import { afterAll, beforeAll, it } from 'vitest';
import { openPage, startHarness, stopHarness, type NativeHandler, type PageRun } from '../tests/browser/harness';
import { bridgeConsole, consoleBuilt, type ConsoleRun } from '../tests/browser/native-console';
import { INPUTS, rest, showTab } from './page-inputs';
import { probePage } from './page-probe';
import { plannerWorkspace } from './workspaces';

const PART = process.env.PROFILE_INPUT ?? '';
const RECORDS = Number(process.env.PROFILE_RECORDS ?? 10_000);
// PROFILE_TRACE=1 also takes a trace and prints the main thread's time by event name.
const TRACE = process.env.PROFILE_TRACE === '1';

interface TraceEvent {
  name: string;
  ph: string;
  tid: number;
  pid: number;
  dur?: number;
  args?: { name?: string };
}
interface Trace {
  traceEvents: TraceEvent[];
}

// Complete events on the page's main thread, summed by name (nested events count in their
// parents as well).
function traceReport(trace: Trace) {
  const main = trace.traceEvents.find((event) => event.name === 'thread_name' && event.args?.name === 'CrRendererMain');
  const sums = new Map<string, number>();
  for (const event of trace.traceEvents) {
    if (!main || event.pid !== main.pid || event.tid !== main.tid || event.ph !== 'X' || !event.dur) continue;
    sums.set(event.name, (sums.get(event.name) ?? 0) + event.dur / 1000);
  }
  const lines = [...sums.entries()].sort((a, b) => b[1] - a[1]).slice(0, 30);
  process.stdout.write(['trace: main thread by event (ms, nested counted twice)', ...lines.map(([name, ms]) => `${ms.toFixed(1).padStart(8)} ms  ${name}`)].join('\n') + '\n');
}

interface ProfileNode {
  id: number;
  callFrame: { functionName: string; url: string; lineNumber: number };
}
interface Profile {
  nodes: ProfileNode[];
  samples: number[];
  timeDeltas: number[];
}

let native: ConsoleRun | undefined;
let run: PageRun | undefined;
const answers: { command: string; ms: number }[] = [];

beforeAll(async () => {
  if (!consoleBuilt || !PART) return;
  await startHarness();
  native = bridgeConsole([]);
  await native.call('save', { owner: 'local', version: 0, data: plannerWorkspace(RECORDS, RECORDS / 10) });
  const passed = native.callText;
  const handler: NativeHandler = Object.assign(native.handler.bind(null), {
    messageText: async (text: string) => {
      const started = performance.now();
      const answer = await passed(text);
      answers.push({ command: /^\{"cmd":"([a-z_]+)"/.exec(text)?.[1] ?? '?', ms: performance.now() - started });
      return answer;
    },
  });
  run = await openPage(handler, { width: 1320, height: 860 }, { prepare: probePage });
  await run.page.waitForSelector('.board .event');
  await rest(run.page);
});
afterAll(async () => {
  await run?.close().catch(() => {});
  await stopHarness();
  native?.stop();
});

const place = (frame: ProfileNode['callFrame']) =>
  `${frame.functionName || '(anonymous)'} ${frame.url.replace(/^.*\/src\//, 'src/').replace(/\?.*$/, '')}:${frame.lineNumber + 1}`;

it.skipIf(!consoleBuilt || !PART)(`profile of "${PART}" at ${RECORDS} records`, async () => {
  const input = INPUTS.find((entry) => entry.name.includes(PART));
  if (!input || !run) throw new Error(`no input named like ${PART}`);
  const { page } = run;
  if (input.screen) await showTab(page, input.screen);
  await input.before?.(page);
  await rest(page);
  const one = async (n: number, profiled: boolean) => {
    if (input.prepare) await input.prepare(page, n);
    else await rest(page);
    const cdp = await page.context().newCDPSession(page);
    if (profiled) {
      await cdp.send('Profiler.enable');
      await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
      await cdp.send('Profiler.start');
    }
    answers.length = 0;
    const browser = page.context().browser();
    if (profiled && TRACE) await browser?.startTracing(page, { categories: ['devtools.timeline', 'v8', 'blink', 'disabled-by-default-devtools.timeline'] });
    const sample = await input.sample(page, n);
    await rest(page);
    if (profiled && TRACE && browser) traceReport(JSON.parse((await browser.stopTracing()).toString('utf8')) as Trace);
    if (profiled) {
      const { profile } = (await cdp.send('Profiler.stop')) as { profile: Profile };
      if (process.env.PROFILE_OUT) writeFileSync(process.env.PROFILE_OUT, JSON.stringify(profile));
      report(profile, sample);
    }
    await input.reset?.(page, n);
    await cdp.detach();
  };
  await one(0, false);
  await one(1, true);
});

function report(profile: Profile, sample: unknown) {
  const byId = new Map(profile.nodes.map((node) => [node.id, node]));
  const self = new Map<string, number>();
  let total = 0;
  profile.samples.forEach((id, i) => {
    const frame = byId.get(id)!.callFrame;
    const ms = (profile.timeDeltas[i] ?? 0) / 1000;
    if (frame.functionName === '(idle)') return;
    total += ms;
    const key = place(frame);
    self.set(key, (self.get(key) ?? 0) + ms);
  });
  const lines = [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, 25);
  process.stdout.write(
    [
      `profile: "${PART}" at ${RECORDS} records: sample ${JSON.stringify(sample)}`,
      `busy (not idle) ${total.toFixed(1)} ms; console answers ${answers.map((a) => `${a.command} ${a.ms.toFixed(1)} ms`).join(', ')}`,
      ...lines.map(([key, ms]) => `${ms.toFixed(1).padStart(8)} ms  ${key}`),
    ].join('\n') + '\n',
  );
}
