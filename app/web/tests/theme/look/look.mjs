#!/usr/bin/env node
// Renders the real page (the planner's own boot, components and style sheet) in headless
// Chromium against a stand-in native side holding a small week of events and tasks, with the
// clock fixed, and writes screenshots for a person to look at: day and night, English, Korean
// and Arabic, week, day, month, tasks, the sound panel, the burst and forced colours, at the
// window's default and minimum sizes. It also checks what a picture cannot show and exits 1
// when one fails: no page error; the scene picture and Manrope loaded; motion (the scene, the
// day columns' entrance, the burst) only without reduced motion; every block and the now line
// at the height its time gives, inside its column, lanes side by side from the left; month
// strips with the time clear of the title; nothing outside the window, the sidebar and the
// band not cut off, each toolbar on one row.
// Usage: node tests/theme/look/look.mjs OUTDIR (run from app/web).
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { createServer } from 'vite';

const out = resolve(process.argv[2] ?? '../../build/theme-look');
mkdirSync(out, { recursive: true });
const web = fileURLToPath(new URL('../../../', import.meta.url));
const server = await createServer({
  configFile: resolve(web, 'vite.config.ts'),
  root: web,
  // A cache of its own: the page tests' servers may be preparing theirs at the same time.
  cacheDir: resolve(web, 'node_modules/.vite-look'),
  server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false },
  logLevel: 'warn',
});
await server.listen();
const base = server.resolvedUrls.local[0];

// The week of Tuesday 6 January 2026, in the reference zone UTC (the browser runs in UTC too).
const TODAY = '2026-01-06';
const utc = (day, time) => Date.parse(`2026-01-${String(day).padStart(2, '0')}T${time}:00Z`);
const item = (kind, title, at, group, extra = {}) => ({
  kind, title, at, hasTime: at !== null, day: null, done: false, group, recurrence: 'none', createdAt: utc(1, '08:00'),
  reminders: null, subtasks: [], manualOrder: null, calendarOrder: null, listId: null, ...extra,
});
const records = [
  item('event', 'Design review', utc(5, '09:00'), 'work'),
  item('event', 'Standup', utc(6, '09:00'), 'work'),
  item('event', 'Dentist', utc(6, '09:30'), 'health'),
  item('event', 'Mirabont 일정', utc(7, '10:10'), 'personal'),
  item('event', 'مراجعة الميزانية', utc(8, '13:00'), 'study'),
  item('event', 'Planning', utc(9, '11:00'), 'work'),
  item('event', 'Budget', utc(9, '11:20'), 'work'),
  item('event', 'Retro', utc(9, '11:40'), 'study'),
  item('event', 'Gym', utc(10, '13:00'), 'health', { recurrence: 'weekly' }),
  item('todo', 'Send the quarterly report', utc(6, '16:00'), 'work'),
  item('todo', 'Book flights', null, 'personal'),
  item('todo', 'Call the plumber', null, 'personal'),
  item('todo', 'Renew passport', null, 'study', { done: true }),
];
function workspace(language) {
  const plans = {};
  records.forEach((value, n) => {
    plans[`00000000-0000-4000-8000-${String(n + 100).padStart(12, '0')}`] = { rev: 1, base: value, value };
  });
  const settings = { kind: 'settings', timeZone: 'UTC', uiLanguage: language };
  plans['00000000-0000-4000-8000-000000000001'] = { rev: 1, base: settings, value: settings };
  return { plans, cursor: 0, enabled: false, notes: [], flight: [], schema: 2 };
}

// The native side as the page sees it: a store that takes every save, and the build's version.
function nativeSide(language) {
  let version = 1;
  return (command) => {
    if (command === 'load') return { owner: 'local', email: null, version, data: workspace(language), smoke: false };
    if (command === 'save') return ++version;
    if (command === 'app_version') return { version: '0.1.6', versionCode: 106, os: 'macos' };
    if (command === 'check_update') return null;
    if (command === 'report_usage') return true;
    throw `command ${command} not found`;
  };
}

// What each shot shows: language, clock, size, then what to open; `motion` lets animations run.
const shots = [
  { name: 'day-1320', lang: 'en', time: '09:30', size: [1320, 860] },
  { name: 'night-1320', lang: 'en', time: '21:10', size: [1320, 860] },
  { name: 'week-motion-1320', lang: 'en', time: '14:45', size: [1320, 860], motion: true },
  { name: 'day-820', lang: 'en', time: '09:30', size: [820, 620] },
  { name: 'ko-820', lang: 'ko', time: '09:30', size: [820, 620] },
  { name: 'night-rtl-1320', lang: 'ar', time: '21:10', size: [1320, 860] },
  { name: 'day-mode-rtl-820', lang: 'ar', time: '09:30', size: [820, 620], open: 'day' },
  { name: 'day-mode-1320', lang: 'en', time: '09:30', size: [1320, 860], open: 'day' },
  { name: 'sounds-820', lang: 'en', time: '21:10', size: [820, 620], open: 'sounds' },
  { name: 'sounds-rtl-1320', lang: 'ar', time: '09:30', size: [1320, 860], open: 'sounds' },
  { name: 'month-1320', lang: 'en', time: '09:30', size: [1320, 860], open: 'month' },
  { name: 'month-rtl-820', lang: 'ar', time: '21:10', size: [820, 620], open: 'month' },
  { name: 'tasks-820', lang: 'en', time: '21:10', size: [820, 620], open: 'tasks' },
  { name: 'tasks-ko-1320', lang: 'ko', time: '09:30', size: [1320, 860], open: 'tasks' },
  { name: 'burst', lang: 'en', time: '09:30', size: [1320, 860], open: 'burst', motion: true },
  { name: 'burst-reduced', lang: 'en', time: '21:10', size: [1320, 860], open: 'burst' },
  { name: 'forced-1320', lang: 'en', time: '21:10', size: [1320, 860], forced: true },
];

// The checks of the layout, shared with the page tests; they run inside the page.
const { layoutProblems } = await server.ssrLoadModule('/tests/browser/layout-problems.ts');

const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launch({ executablePath, args: ['--no-sandbox'] });
const failures = [];
try {
  for (const shot of shots) {
    const [width, height] = shot.size;
    const context = await browser.newContext({
      viewport: { width, height },
      timezoneId: 'UTC',
      reducedMotion: shot.motion ? 'no-preference' : 'reduce',
      forcedColors: shot.forced ? 'active' : 'none',
    });
    const page = await context.newPage();
    // Waits are for hangs only: on a machine running every test at once a first load is slow.
    page.setDefaultTimeout(120_000);
    const problems = [];
    page.on('pageerror', (e) => problems.push(String(e)));
    page.on('console', (m) => m.type() === 'error' && problems.push(m.text()));
    await page.clock.setFixedTime(new Date(`${TODAY}T${shot.time}:00Z`));
    const answer = nativeSide(shot.lang);
    await page.exposeFunction('__nativeCall', async (text) => {
      const { cmd, args } = JSON.parse(text);
      try {
        return JSON.stringify({ ok: (await answer(cmd, args)) ?? null });
      } catch (error) {
        return JSON.stringify({ err: error });
      }
    });
    await page.addInitScript(() => {
      window.webkit = { messageHandlers: { mirabont: { postMessage: (text) => window.__nativeCall(text) } } };
    });
    await page.goto(`${base}index.html`);
    await page.waitForFunction((lang) => document.documentElement.lang === lang && document.querySelector('.week .event'), shot.lang);
    if (shot.open === 'day') await page.click('.segments button:nth-child(1)');
    if (shot.open === 'month') await page.click('.segments button:nth-child(3)');
    if (shot.open === 'tasks' || shot.open === 'burst') await page.click('nav button:nth-child(2)');
    if (shot.open === 'sounds') {
      await page.click('.sound-button');
      await page.waitForSelector('dialog[open] .sound-settings');
    }
    await page.waitForFunction(() => {
      const img = document.querySelector('.landscape');
      return img instanceof HTMLImageElement && img.complete && img.naturalWidth > 0;
    });
    await page.evaluate(() => document.fonts.ready);
    // The burst lives for about half a second after the completion is saved.
    let burst = null;
    if (shot.open === 'burst') {
      // Watched from before the click: on a loaded machine the burst may come and go before a
      // later look would find it.
      await page.evaluate(() => {
        window.__burstSeen = false;
        new MutationObserver(() => {
          if (document.querySelector('.burst')) window.__burstSeen = true;
        }).observe(document.body, { childList: true, subtree: true });
      });
      await page.click('.task-section.open .task-row .toggle');
      await page.waitForSelector('.task-section.completed .task-row:nth-of-type(2)');
      if (shot.motion) await page.waitForFunction(() => window.__burstSeen, null, { timeout: 10_000 }).catch(() => {});
      else await page.waitForTimeout(600);
      burst = await page.evaluate(() => window.__burstSeen);
      if (burst && (await page.$('.burst'))) await page.waitForTimeout(120);
    }
    // Animations that run are caught part-way; the pictures show where they are going.
    if (shot.motion && !burst) await page.waitForTimeout(300);
    await page.screenshot({ path: resolve(out, `${shot.name}.png`) });

    problems.push(...(await page.evaluate(layoutProblems, { today: TODAY, now: shot.time })));
    if (!(await page.evaluate(() => document.fonts.check('14px Manrope')))) problems.push('Manrope did not load');
    const motion = await page.evaluate(() => {
      const animation = (selector) => {
        const element = document.querySelector(selector);
        return element ? getComputedStyle(element).animationName : null;
      };
      return { glint: animation('.glint'), day: animation('.week .day') };
    });
    if (shot.motion ? motion.glint !== 'glint' : motion.glint !== 'none') problems.push(`the glints' animation is ${motion.glint}`);
    if (motion.day !== null && (shot.motion ? motion.day === 'none' : motion.day !== 'none')) problems.push(`the day columns' animation is ${motion.day}`);
    if (burst !== null && burst !== !!shot.motion) problems.push(burst ? 'a burst under reduced motion' : 'no burst');
    console.log(`${shot.name}: ${problems.length ? problems.join('; ') : 'ok'}`);
    failures.push(...problems.map((p) => `${shot.name}: ${p}`));
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}
process.exit(failures.length ? 1 : 0);
