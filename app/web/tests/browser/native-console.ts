// The real native side for page tests: the bridge console (the program's own dispatcher) with
// a data folder of its own. `call` sends one command and waits for its answer; `callText`
// sends the page's own message text as it is and gives back the answer's text, as the shell
// does; `handler` is the console as a page's native side (see openPage); `ended` settles with
// the exit code and everything the console printed once the process is gone.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import type { NativeHandler } from './harness';

export const consolePath = fileURLToPath(new URL('../../../../build/bridge-console', import.meta.url));
export const consoleBuilt = existsSync(consolePath);

export interface ConsoleRun {
  call(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  callText(message: string): Promise<string>;
  handler: NativeHandler;
  ended: Promise<{ code: number | null; lines: string[]; stderr: string }>;
  stop(): void;
}

export function bridgeConsole(options: string[]): ConsoleRun {
  const dir = mkdtempSync(join(tmpdir(), 'mirabont-console-'));
  const env = { ...process.env, DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent', DISPLAY: '' };
  const child = spawn(consolePath, [...options, '--data-dir', dir], { env });
  const waiting = new Map<number, (line: { ok?: unknown; err?: unknown }) => void>();
  // Answers to `callText`, by id: the answer line's text after its id.
  const waitingText = new Map<number, (rest: string) => void>();
  const lines: string[] = [];
  let stderr = '';
  child.stderr.on('data', (chunk: Buffer) => (stderr += chunk.toString('utf8')));
  createInterface({ input: child.stdout }).on('line', (line) => {
    lines.push(line);
    if (!line.startsWith('{')) return;
    // A page's answer (a whole workspace for `load`) goes back as text, not parsed here.
    const head = /^\{"id":(\d+),/.exec(line);
    const texted = head ? waitingText.get(Number(head[1])) : undefined;
    if (head && texted) {
      waitingText.delete(Number(head[1]));
      return texted(`{${line.slice(head[0].length)}`);
    }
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
  // The console reads `id` wherever it stands in the object, so it goes in front of the
  // page's own members (the page's messages are objects that begin {"cmd":...).
  const callText = (message: string) =>
    new Promise<string>((resolve) => {
      if (!/^\{\s*"/.test(message)) throw new Error('callText takes a message object with members');
      const id = ++next;
      waitingText.set(id, resolve);
      child.stdin.write(`{"id":${id},${message.slice(1)}\n`);
    });
  const handler: NativeHandler = Object.assign((cmd: string, args: Record<string, unknown>) => call(cmd, args), { messageText: callText });
  const stop = () => {
    if (child.exitCode === null) child.stdin.end();
    rmSync(dir, { recursive: true, force: true });
  };
  return { call, callText, handler, ended, stop };
}
