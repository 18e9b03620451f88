import { it } from 'vitest';
import { memoryStore, openPage, startHarness, stopHarness } from '../tests/browser/harness';
import { aroundToday, workspaceOf } from './workspaces';

it('probe', async () => {
  await startHarness();
  const count = Number(process.env.N ?? 10000);
  const mode = process.env.VIEW ?? 'Week';
  const store = memoryStore();
  store.state.data = workspaceOf(count, 'UTC', aroundToday());
  store.state.version = 1;
  const run = await openPage(store.handler);
  await run.page.waitForSelector('.board');
  await run.page.click(`.segments button:has-text("${mode}")`);
  if (process.env.REDUCE) await run.page.emulateMedia({ reducedMotion: 'reduce' });
  process.stdout.write(`elements ${await run.page.evaluate(() => document.querySelectorAll('*').length)} blocks ${await run.page.evaluate(() => document.querySelectorAll('.week .event').length)}\n`);
  const cdp = await run.page.context().newCDPSession(run.page);
  const events: any[] = [];
  cdp.on('Tracing.dataCollected', (e: any) => events.push(...e.value));
  const done = new Promise((r) => cdp.once('Tracing.tracingComplete', r));
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  await cdp.send('Profiler.start');
  await cdp.send('Tracing.start', { categories: 'devtools.timeline,disabled-by-default-devtools.timeline', transferMode: 'ReportEvents' });
  const times: number[] = [];
  for (let i = 0; i < 10; i++) {
    times.push(await run.page.evaluate(async () => {
      const start = performance.now();
      document.querySelector<HTMLButtonElement>('.board-steps button[aria-label="Next"]')!.click();
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
      return performance.now() - start;
    }));
  }
  const { profile } = (await cdp.send('Profiler.stop')) as any;
  {
    const byId = new Map(profile.nodes.map((n: any) => [n.id, n]));
    const self = new Map<string, number>();
    const dts = profile.timeDeltas;
    profile.samples.forEach((id: number, i: number) => {
      const n: any = byId.get(id);
      const k = `${n.callFrame.functionName} ${n.callFrame.url.split('/').slice(-2).join('/')}:${n.callFrame.lineNumber}`;
      self.set(k, (self.get(k) ?? 0) + (dts[i] ?? 0) / 1000);
    });
    process.stdout.write('JS self:\n' + [...self].sort((a, b) => b[1] - a[1]).slice(0, 30).map(([k, v]) => `${v.toFixed(1)} ${k}`).join('\n') + '\n');
  }
  await cdp.send('Tracing.end');
  await done;
  const sums = new Map<string, number>();
  for (const e of events) if (e.ph === 'X' && e.dur) sums.set(e.name, (sums.get(e.name) ?? 0) + e.dur / 1000);
  process.stdout.write(`times ${times.map((t) => t.toFixed(0)).join(' ')}\n`);
  process.stdout.write([...sums].sort((a, b) => b[1] - a[1]).slice(0, 25).map(([k, v]) => `${v.toFixed(1)} ${k}`).join('\n') + '\n');
  await run.close();
  await stopHarness();
});
