#!/usr/bin/env node
// Renders the theme's look page in headless Chromium and writes screenshots for a person to
// look at: day and night, left-to-right and right-to-left, the sound panel, month and tasks,
// forced colours, at the window's default and minimum sizes. It also checks what a picture
// cannot show and exits 1 when one fails: no page error, the scene picture and the Manrope
// font loaded, motion on only without reduced motion and no burst with it.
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
  root: fileURLToPath(new URL('.', import.meta.url)),
  server: { host: '127.0.0.1', port: 0, strictPort: false, fs: { allow: [web] } },
  logLevel: 'warn',
});
await server.listen();
const base = server.resolvedUrls.local[0];
const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launch({ executablePath, args: ['--no-sandbox'] });
const failures = [];
try {
  const shots = [
    ['day-1320', 1320, 860, 'hour=9'],
    ['night-1320', 1320, 860, 'hour=21'],
    ['day-820', 820, 620, 'hour=9'],
    ['night-rtl-1320', 1320, 860, 'hour=21&dir=rtl'],
    ['sounds-820', 820, 620, 'hour=21&panel=sounds'],
    ['sounds-rtl-1320', 1320, 860, 'hour=9&panel=sounds&dir=rtl'],
    ['month-1320', 1320, 860, 'hour=9&view=month'],
    ['tasks-820', 820, 620, 'hour=21&view=tasks'],
    ['burst', 1320, 860, 'hour=9&burst=1'],
    ['burst-reduced', 1320, 860, 'hour=21&burst=1'],
    ['forced-1320', 1320, 860, 'hour=21&panel=sounds'],
  ];
  for (const [name, width, height, q] of shots) {
    const page = await browser.newPage({
      viewport: { width, height },
      reducedMotion: name === 'burst' ? 'no-preference' : 'reduce',
      forcedColors: name.startsWith('forced') ? 'active' : 'none',
    });
    const problems = [];
    page.on('pageerror', (e) => problems.push(String(e)));
    page.on('console', (m) => m.type() === 'error' && problems.push(m.text()));
    await page.goto(`${base}?${q}`);
    await page.waitForFunction(() => {
      const img = document.querySelector('.landscape');
      return img instanceof HTMLImageElement && img.complete && img.naturalWidth > 0;
    });
    await page.evaluate(() => document.fonts.ready);
    await page.evaluate(() => {
      const body = document.querySelector('.week-body');
      const row = document.querySelector('.hour');
      if (body && row) body.scrollTop = row.getBoundingClientRect().height * 7.5;
    });
    if (name === 'burst') await page.waitForTimeout(120);
    await page.screenshot({ path: resolve(out, `${name}.png`) });
    const font = await page.evaluate(() => document.fonts.check('14px Manrope'));
    const motion = await page.evaluate(() => {
      const burst = document.querySelector('.burst');
      const glint = document.querySelector('.glint');
      return { burst: burst ? getComputedStyle(burst).display : null, glint: getComputedStyle(glint).animationName };
    });
    const reduced = name !== 'burst';
    if (!font) problems.push('Manrope did not load');
    if (reduced && motion.glint !== 'none') problems.push('a glint moves under reduced motion');
    if (!reduced && motion.glint !== 'glint') problems.push('the glints do not move');
    if (motion.burst !== null && motion.burst !== (reduced ? 'none' : 'block')) problems.push(`the burst shows as ${motion.burst}`);
    console.log(`${name}: ${problems.length ? problems.join('; ') : 'ok'}`);
    failures.push(...problems.map((p) => `${name}: ${p}`));
    await page.close();
  }
} finally {
  await browser.close();
  await server.close();
}
process.exit(failures.length ? 1 : 0);
