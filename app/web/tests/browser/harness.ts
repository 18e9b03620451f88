// Drives the page in headless Chromium (Debian's, found on PATH) against a stand-in for the
// native side. The page is served by Vite's dev server from the sources; the stand-in bridge
// answers each call from a handler that runs in the test, so a test scripts every native answer.
import { execFileSync } from 'node:child_process';
import type { IncomingMessage, ServerResponse } from 'node:http';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type Page } from 'playwright-core';
import { createServer, type ViteDevServer } from 'vite';

// `messageText`, where the handler has it, takes the page's message text as it is and gives
// the answer's text (the bridge console: the shell hands the text over unparsed, too).
export type NativeHandler = ((command: string, args: Record<string, unknown>) => unknown | Promise<unknown>) & {
  messageText?: (text: string) => Promise<string>;
};

export interface PageRun {
  page: Page;
  calls: { command: string; args: Record<string, unknown> }[];
  close(): Promise<void>;
}

let server: ViteDevServer | undefined;
let browser: Browser | undefined;

function chromiumPath(): string {
  const configured = process.env.CHROMIUM_PATH;
  if (configured) return configured;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch {
      // try the next name
    }
  }
  throw new Error('no chromium on PATH (set CHROMIUM_PATH)');
}

export const startHarness = (): Promise<void> => startHarnessWith({});

// Pages whose native side takes message texts post them to the page's own server, as the
// shell's web view hands a message to the native side: the text as the page wrote it, off the
// page's main thread. Each page numbers its messages, and they reach the handler in that
// order, whatever order the connections deliver them in.
const NATIVE_PATH = '/__native';
interface TextSide {
  receive(text: string): Promise<string>;
  // Per document the page loaded: the next message number due, and those waiting for it.
  documents: Map<string, { next: number; due: Map<number, () => void> }>;
}
const textSides = new Map<string, TextSide>();

function answerMessage(request: IncomingMessage, response: ServerResponse) {
  const url = new URL(request.url ?? '', 'http://127.0.0.1');
  const side = textSides.get(url.searchParams.get('page') ?? '');
  const documentId = url.searchParams.get('document') ?? '';
  const seq = Number(url.searchParams.get('seq'));
  if (request.method !== 'POST' || !side || !Number.isInteger(seq)) {
    response.statusCode = 404;
    response.end();
    return;
  }
  const chunks: Buffer[] = [];
  request.on('data', (chunk: Buffer) => chunks.push(chunk));
  request.on('end', () => {
    const text = Buffer.concat(chunks).toString('utf8');
    let order = side.documents.get(documentId);
    if (!order) side.documents.set(documentId, (order = { next: 0, due: new Map() }));
    const queue = order;
    const dispatch = () => {
      queue.next += 1;
      const answer = side.receive(text);
      const following = queue.due.get(queue.next);
      queue.due.delete(queue.next);
      following?.();
      answer.then(
        (body) => {
          response.setHeader('content-type', 'application/json');
          response.end(body);
        },
        () => {
          response.statusCode = 500;
          response.end();
        },
      );
    };
    if (seq === queue.next) dispatch();
    else queue.due.set(seq, dispatch);
  });
}

// `define` replaces the page build's constants, as a test's build of the page may.
export async function startHarnessWith(define: Record<string, string>): Promise<void> {
  const root = fileURLToPath(new URL('../..', import.meta.url));
  // Ahead of Vite's own middlewares, which would take the request first.
  const nativeSide = { name: 'native-side', configureServer: (dev: ViteDevServer) => void dev.middlewares.use(NATIVE_PATH, answerMessage) };
  server = await createServer({
    root,
    logLevel: 'error',
    define,
    plugins: [nativeSide],
    server: { host: '127.0.0.1', port: 0, hmr: false },
  });
  await server.listen();
  browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
}

export async function stopHarness(): Promise<void> {
  await browser?.close();
  await server?.close();
}

export interface PageOptions {
  // The page's clock, fixed at this instant (timers still run); the device zone is UTC then.
  clock?: string;
  reducedMotion?: 'reduce' | 'no-preference';
  // Runs on the page before it is first loaded (scripts to add, requests to route).
  prepare?: (page: Page) => Promise<unknown>;
  // The page's query, as the shell may give it ("paint=software").
  query?: string;
  // The device's language (navigator.language), as a browser context takes it.
  locale?: string;
}

// Opens the page with `handler` standing in for every native command.
export async function openPage(
  handler: NativeHandler,
  viewport = { width: 1320, height: 860 },
  options: PageOptions = {},
): Promise<PageRun> {
  if (!server || !browser) throw new Error('startHarness first');
  const address = server.httpServer?.address();
  if (!address || typeof address === 'string') throw new Error('no server address');
  const context = await browser.newContext({
    viewport,
    ...(options.clock ? { timezoneId: 'UTC' } : {}),
    ...(options.reducedMotion ? { reducedMotion: options.reducedMotion } : {}),
    ...(options.locale ? { locale: options.locale } : {}),
  });
  // Each step waits for its element or event; the limit only ends a hang (see vite.config.ts).
  context.setDefaultTimeout(120_000);
  const page = await context.newPage();
  if (options.clock) await page.clock.setFixedTime(new Date(options.clock));
  const calls: PageRun['calls'] = [];
  const passed = handler.messageText;
  if (passed) {
    const id = crypto.randomUUID();
    textSides.set(id, {
      receive: (text) => {
        calls.push(lazyCall(text));
        return passed(text);
      },
      documents: new Map(),
    });
    context.on('close', () => textSides.delete(id));
    await page.addInitScript((address: string) => {
      const documentId = `${Date.now()}-${Math.random().toString(36).slice(2)}`;
      let seq = 0;
      const post = async (text: string) => {
        const response = await fetch(`${address}&document=${documentId}&seq=${seq++}`, { method: 'POST', body: text });
        return response.text();
      };
      (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { mirabont: { postMessage: post } } };
    }, `${NATIVE_PATH}?page=${id}`);
  } else {
    await page.exposeFunction('__nativeCall', async (text: string) => {
      const { cmd, args } = JSON.parse(text) as { cmd: string; args: Record<string, unknown> };
      calls.push({ command: cmd, args });
      try {
        return JSON.stringify({ ok: (await handler(cmd, args)) ?? null });
      } catch (error) {
        return JSON.stringify({ err: error instanceof Error ? error.message : error });
      }
    });
    await page.addInitScript(() => {
      const call = (window as unknown as { __nativeCall: (text: string) => Promise<string> }).__nativeCall;
      (window as unknown as { webkit: unknown }).webkit = {
        messageHandlers: { mirabont: { postMessage: (text: string) => call(text) } },
      };
    });
  }
  await options.prepare?.(page);
  await page.goto(`http://127.0.0.1:${address.port}/index.html${options.query ? `?${options.query}` : ''}`);
  return { page, calls, close: () => context.close() };
}

// A call as `calls` keeps it, read from the message text only when a test looks: the name
// from the text's head, the arguments parsed once on first use.
function lazyCall(text: string): PageRun['calls'][number] {
  let parsed: { cmd: string; args: Record<string, unknown> } | undefined;
  const message = () => (parsed ??= JSON.parse(text) as { cmd: string; args: Record<string, unknown> });
  const head = /^\{"cmd":("[a-z_0-9]*"),/.exec(text);
  const command = head ? (JSON.parse(head[1]!) as string) : undefined;
  return {
    get command() {
      return command ?? message().cmd;
    },
    get args() {
      return message().args;
    },
  };
}

// Late frames on demand, as a loaded machine gives them: from `holdFrames` on, the page's own
// requestAnimationFrame callbacks wait until `releaseFrames` runs them (the driver's frames,
// in its own world, go on). Pass `frameGate` as `prepare`.
export const frameGate = (page: Page) =>
  page.addInitScript(() => {
    const frame = window.requestAnimationFrame.bind(window);
    let held: FrameRequestCallback[] | null = null;
    window.requestAnimationFrame = (callback) => {
      if (!held) return frame(callback);
      held.push(callback);
      return 0;
    };
    (window as unknown as { __frames: unknown }).__frames = {
      hold: () => {
        held ??= [];
      },
      release: () =>
        new Promise<void>((done) => {
          const callbacks = held ?? [];
          held = null;
          frame((time) => {
            for (const callback of callbacks) callback(time);
            done();
          });
        }),
    };
  });
type Frames = { hold(): void; release(): Promise<void> };
export const holdFrames = (page: Page) => page.evaluate(() => (window as unknown as { __frames: Frames }).__frames.hold());
export const releaseFrames = (page: Page) => page.evaluate(() => (window as unknown as { __frames: Frames }).__frames.release());

// A microphone: `capture` waits until `stop_capture`, which ends it with `clip`. `handle`
// answers those two commands and returns undefined for any other.
export function microphone(clip: string) {
  let capture: ((clip: string) => void) | null = null;
  const mic = {
    stops: 0,
    handle(command: string): Promise<unknown> | undefined {
      if (command === 'capture') return new Promise<string>((resolve) => (capture = resolve));
      if (command !== 'stop_capture') return undefined;
      mic.stops += 1;
      capture?.(clip);
      capture = null;
      return Promise.resolve(null);
    },
  };
  return mic;
}

// A signed-in native side for the recorder and the service: `capture` and `stop_capture` go
// to `mic`, each `request` is recorded and answered by `answer` (which throws the refusal for
// what it does not serve), everything else goes to `store`.
export function serviceSide(
  store: { handler: NativeHandler },
  mic: ReturnType<typeof microphone>,
  answer: (action: string, body: Record<string, unknown>, args: Record<string, unknown>) => unknown,
) {
  const requests: { action: string; body: Record<string, unknown> }[] = [];
  const handler = async (command: string, args: Record<string, unknown>) => {
    const recorded = mic.handle(command);
    if (recorded) return recorded;
    if (command !== 'request') return store.handler(command, args);
    const action = args.action as string;
    const body = args.body as Record<string, unknown>;
    requests.push({ action, body });
    return answer(action, body, args);
  };
  return { requests, handler };
}

// A stand-in that keeps the payload the way the native store does.
export function memoryStore(boot: { owner?: string; email?: string | null; smoke?: boolean } = {}) {
  const state = { version: 0, data: null as unknown, saves: 0 };
  const handler: NativeHandler = (command, args) => {
    if (command === 'load')
      return { data: state.data, version: state.version, owner: boot.owner ?? 'local', email: boot.email ?? null, smoke: boot.smoke ?? false };
    if (command === 'save') {
      if (args.version !== state.version) throw 'stale_window';
      state.data = JSON.parse(JSON.stringify(args.data));
      state.version += 1;
      state.saves += 1;
      return state.version;
    }
    if (command === 'report_usage') return true;
    throw `command ${command} not found`;
  };
  return { state, handler };
}
