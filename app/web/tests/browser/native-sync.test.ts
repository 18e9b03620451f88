// The page's sync engine against the real native side: the bridge console (real dispatcher,
// `request`, HTTP client) talking to an HTTPS stand-in of the service on 127.0.0.1, whose
// certificate comes from a throw-away authority made here. The service sees the bearer token
// and every body with its members in byte order, whatever order the page wrote them in.
import { execFileSync, spawn, type ChildProcessWithoutNullStreams } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:https';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openPage, startHarness, stopHarness } from './harness';

const consolePath = fileURLToPath(new URL('../../../../build/bridge-console', import.meta.url));
const TOKEN = 'tok-e2e-5c1f';

interface Seen {
  method: string;
  url: string;
  authorization?: string;
  body: string;
}

function sortDeep(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(sortDeep);
  if (value && typeof value === 'object')
    return Object.fromEntries(
      Object.keys(value)
        .sort((a, b) => (Buffer.compare(Buffer.from(a), Buffer.from(b))))
        .map((key) => [key, sortDeep((value as Record<string, unknown>)[key])]),
    );
  return value;
}

let dir = '';
let server: Server | undefined;
const seen: Seen[] = [];
let accountEnabled = false;  // until a device agrees, the account does not sync

function certificates(at: string) {
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:P-256', '-nodes'];
  const run = (args: string[]) => execFileSync('openssl', args, { cwd: at, stdio: 'ignore' });
  run(['req', '-x509', ...ec, '-keyout', 'ca.key', '-out', 'ca.pem', '-days', '2', '-subj', '/CN=Test CA']);
  run(['req', ...ec, '-keyout', 'server.key', '-out', 'server.csr', '-subj', '/CN=localhost']);
  writeFileSync(join(at, 'san.ext'), 'subjectAltName=IP:127.0.0.1\n');
  run(['x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial', '-days', '2', '-extfile', 'san.ext', '-out', 'server.pem']);
}

// The service: e-mail sign-in, then exchanges that enable the account and acknowledge edits.
function answer(method: string, url: string, body: Record<string, unknown>): unknown {
  const path = url.replace('/api/mirabont', '');
  if (path === '/auth/email/start') return { challenge: 'challenge-e2e' };
  if (path === '/auth/email/verify') return { token: TOKEN, wallet: { id: 'acct-e2e', email: 'ada@example.test' } };
  if (path.startsWith('/catalog')) return { sync: { richVersion: 2 } };
  if (path === '/wallet') return { id: 'acct-e2e', remaining: 0, limit: 0 };
  if (path.startsWith('/sync/')) {
    if (body.enable === true) accountEnabled = true;
    const edits = (body.edits as { id: string; op: string }[]) ?? [];
    return {
      enabled: accountEnabled,
      more: false,
      cursor: edits.length,
      rows: [],
      conflicts: [],
      ack: edits.map((edit, n) => ({ op: edit.op, id: edit.id, rev: n + 1 })),
    };
  }
  if (path === '/usage') return {};
  return method === 'GET' ? {} : { ok: true };
}

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'mirabont-native-sync-'));
  certificates(dir);
  server = createServer({ key: readFileSync(join(dir, 'server.key')), cert: readFileSync(join(dir, 'server.pem')) }, (req, res) => {
    let text = '';
    req.on('data', (chunk) => (text += chunk));
    req.on('end', () => {
      seen.push({ method: req.method ?? '', url: req.url ?? '', authorization: req.headers.authorization, body: text });
      const reply = JSON.stringify(answer(req.method ?? '', req.url ?? '', text ? JSON.parse(text) : {}));
      res.writeHead(200, { 'Content-Type': 'application/json' }).end(reply);
    });
  });
  await new Promise<void>((resolve) => server!.listen(0, '127.0.0.1', resolve));
  await startHarness();
});

afterAll(async () => {
  await stopHarness();
  await new Promise((resolve) => server?.close(resolve));
  rmSync(dir, { recursive: true, force: true });
});

// Hands every call of the page to the bridge console and its answer back.
function nativeConsole(): { child: ChildProcessWithoutNullStreams; call: (cmd: string, args: Record<string, unknown>) => Promise<unknown> } {
  const port = (server!.address() as AddressInfo).port;
  const base = `https://127.0.0.1:${port}/api/mirabont`;
  const env = { ...process.env, DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent', DISPLAY: '' };
  const child = spawn(consolePath, ['--data-dir', join(dir, 'data'), '--backend-url', base, '--usage-url', `${base}/usage`, '--extra-root', join(dir, 'ca.pem')], { env });
  const waiting = new Map<number, (line: { ok?: unknown; err?: unknown }) => void>();
  createInterface({ input: child.stdout }).on('line', (line) => {
    const parsed = JSON.parse(line) as { id?: number; ok?: unknown; err?: unknown };
    if (typeof parsed.id === 'number') waiting.get(parsed.id)?.(parsed);
  });
  let next = 0;
  const call = (cmd: string, args: Record<string, unknown>) =>
    new Promise<unknown>((resolve, reject) => {
      const id = ++next;
      waiting.set(id, (line) => ('err' in line ? reject(line.err) : resolve(line.ok)));
      child.stdin.write(JSON.stringify({ id, cmd, args }) + '\n');
    });
  return { child, call };
}

describe.skipIf(!existsSync(consolePath))('sync against the real native side', () => {
  it('signs in, enables sync and sends an edit with the bearer token and byte-ordered bodies', async () => {
    const native = nativeConsole();
    const run = await openPage((command, args) => native.call(command, args));
    const page = run.page;
    await page.click('button.sync');
    await page.fill('.email-step input[type=email]', 'ada@example.test');
    await page.click('.email-step button[type=submit]');
    await page.fill('.code-step input', '123456');
    await page.click('.code-step button.primary');
    await page.waitForSelector('.account-email');
    await page.click('.sync-section button.primary:has-text("Agree and enable sync")');
    await expect.poll(() => seen.some((r) => r.url.startsWith('/api/mirabont/sync/') && JSON.parse(r.body).enable === true)).toBe(true);
    await page.waitForSelector('.sync-section button.primary:has-text("Pause sync on this device")');
    await page.click('dialog .close');

    const day = await page.evaluate(() => {
      const d = new Date();
      return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
    });
    await page.click(`.slot[aria-label="${day} 10:00"]`);
    await page.fill('form.plan-editor input[type=text]', 'Exchange check');
    await page.click('form.plan-editor button[type=submit]');
    await page.click('button.sync');
    await page.click('.sync-status button:has-text("Sync now")');
    await expect
      .poll(() => seen.some((r) => r.url.startsWith('/api/mirabont/sync/') && (JSON.parse(r.body).edits ?? []).length > 0))
      .toBe(true);

    const exchanges = seen.filter((r) => r.url.startsWith('/api/mirabont/sync/'));
    for (const exchange of exchanges) {
      expect(exchange.method).toBe('POST');
      expect(exchange.authorization).toBe(`Bearer ${TOKEN}`);
      expect(exchange.body).toBe(JSON.stringify(sortDeep(JSON.parse(exchange.body))));
    }
    const sent = exchanges.find((r) => (JSON.parse(r.body).edits ?? []).length > 0)!;
    expect(JSON.parse(sent.body).edits[0].value.title).toBe('Exchange check');
    // The sign-in itself carries no bearer token, and the token never reached the page.
    expect(seen.find((r) => r.url.endsWith('/auth/email/verify'))?.authorization).toBeUndefined();
    expect(run.calls.some((c) => JSON.stringify(c).includes(TOKEN))).toBe(false);
    await run.close();
    native.child.stdin.end();
  });
});
