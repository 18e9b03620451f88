// The real native side for page tests: the bridge console (the program's own dispatcher) with
// a data folder of its own. `call` sends one command and waits for its answer; `ended` settles
// with the exit code and everything the console printed once the process is gone.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

export const consolePath = fileURLToPath(new URL('../../../../build/bridge-console', import.meta.url));
export const consoleBuilt = existsSync(consolePath);

export interface ConsoleRun {
  call(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  ended: Promise<{ code: number | null; lines: string[]; stderr: string }>;
  stop(): void;
}

export function bridgeConsole(options: string[]): ConsoleRun {
  const dir = mkdtempSync(join(tmpdir(), 'mirabont-console-'));
  const env = { ...process.env, DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent', DISPLAY: '' };
  const child = spawn(consolePath, [...options, '--data-dir', dir], { env });
  const waiting = new Map<number, (line: { ok?: unknown; err?: unknown }) => void>();
  const lines: string[] = [];
  let stderr = '';
  child.stderr.on('data', (chunk: Buffer) => (stderr += chunk.toString('utf8')));
  createInterface({ input: child.stdout }).on('line', (line) => {
    lines.push(line);
    if (!line.startsWith('{')) return;
    const parsed = JSON.parse(line) as { id?: number; ok?: unknown; err?: unknown };
    if (typeof parsed.id === 'number') waiting.get(parsed.id)?.(parsed);
  });
  const ended = new Promise<{ code: number | null; lines: string[]; stderr: string }>((resolve) =>
    child.on('close', (code) => resolve({ code, lines, stderr })),
  );
  let next = 0;
  const call = (cmd: string, args: Record<string, unknown> = {}) =>
    new Promise<unknown>((resolve, reject) => {
      const id = ++next;
      waiting.set(id, (line) => ('err' in line ? reject(line.err) : resolve(line.ok)));
      child.stdin.write(JSON.stringify({ id, cmd, args }) + '\n');
    });
  const stop = () => {
    if (child.exitCode === null) child.stdin.end();
    rmSync(dir, { recursive: true, force: true });
  };
  return { call, ended, stop };
}
