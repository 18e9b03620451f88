// The page build takes the settings it shares with the native side from its environment (the
// CMake build sets them) and refuses to build without them, so a release cannot carry the
// example hosts on the page while the native side was given real ones.
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { afterEach, describe, expect, it } from 'vitest';

const root = fileURLToPath(new URL('..', import.meta.url));
const NAMES = ['MIRABONT_API_HOST', 'MIRABONT_APP_STORE_PAGE', 'MIRABONT_PLAY_STORE_PAGE'] as const;
const GIVEN = {
  MIRABONT_API_HOST: 'files.release.test',
  MIRABONT_APP_STORE_PAGE: 'https://apps.apple.com/app/id987654321',
  MIRABONT_PLAY_STORE_PAGE: 'https://play.google.com/store/apps/details?id=test.release.phone',
};

const saved = Object.fromEntries(NAMES.map((name) => [name, process.env[name]]));
const outDirs: string[] = [];
afterEach(() => {
  for (const name of NAMES) {
    if (saved[name] === undefined) delete process.env[name];
    else process.env[name] = saved[name];
  }
  for (const dir of outDirs.splice(0)) rmSync(dir, { recursive: true, force: true });
});

async function buildPage(env: Partial<typeof GIVEN>): Promise<string> {
  for (const name of NAMES) delete process.env[name];
  Object.assign(process.env, env);
  const outDir = mkdtempSync(join(tmpdir(), 'mirabont-page-'));
  outDirs.push(outDir);
  await build({ root, logLevel: 'silent', build: { outDir, emptyOutDir: true } });
  const assets = join(outDir, 'assets');
  return readdirSync(assets)
    .filter((name) => name.endsWith('.js'))
    .map((name) => readFileSync(join(assets, name), 'utf8'))
    .join('\n');
}

describe('the page build settings', () => {
  it('puts the given API host and store pages in the page and no example host', async () => {
    const page = await buildPage(GIVEN);
    for (const value of Object.values(GIVEN)) expect(page).toContain(value);
    expect(page).not.toContain('mirabont.example');
    expect(page).not.toContain('id0000000000');
  });

  it.each(NAMES)('refuses to build without %s', async (missing) => {
    const env: Partial<typeof GIVEN> = { ...GIVEN };
    delete env[missing];
    await expect(buildPage(env)).rejects.toThrow(missing);
  });
});
