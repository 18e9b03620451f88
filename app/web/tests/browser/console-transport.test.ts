// The page's messages reach the bridge console as the shell hands them over: the text as the
// page wrote it, the answer's text back unparsed; `calls` still reads every call.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openPage, startHarness, stopHarness } from './harness';
import { bridgeConsole, consoleBuilt } from './native-console';

beforeAll(startHarness);
afterAll(stopHarness);

describe.skipIf(!consoleBuilt)('the console as the page native side', () => {
  it('answers a message text as it answers the parsed call', async () => {
    const native = bridgeConsole(['--smoke']);
    try {
      const cases: [string, string, Record<string, unknown>][] = [
        ['{"cmd":"load","args":{}}', 'load', {}],
        ['{ "cmd" : "load" , "args" : { } }', 'load', {}],
        ['{"cmd":"no_such_command","args":{}}', 'no_such_command', {}],
        ['{"cmd":"save","args":{"owner":"local","version":7,"data":{}}}', 'save', { owner: 'local', version: 7, data: {} }],
      ];
      for (const [text, cmd, args] of cases) {
        const parsed = await native.call(cmd, args).then(
          (ok) => ({ ok: ok ?? null }),
          (err: unknown) => ({ err }),
        );
        expect(JSON.parse(await native.callText(text)), text).toEqual(parsed);
      }
    } finally {
      native.stop();
    }
  });

  it('keeps each call readable in `calls`', async () => {
    const native = bridgeConsole(['--smoke', '--watchdog-ms', '240000']);
    try {
      const run = await openPage(native.handler);
      await run.page.waitForSelector("#app main");
      const load = run.calls[0]!;
      expect(load.command).toBe('load');
      expect(load.args).toEqual({});
      // Sent at once, large ones first: they reach the console in the order they were sent.
      const before = run.calls.length;
      const answers = await run.page.evaluate(() => {
        const post = (window as unknown as { webkit: { messageHandlers: { mirabont: { postMessage(text: string): Promise<string> } } } }).webkit
          .messageHandlers.mirabont.postMessage;
        const texts = Array.from({ length: 12 }, (_, i) => `{"cmd":"missing_${i}","args":{"pad":"${'x'.repeat((12 - i) * 200_000)}"}}`);
        return Promise.all(texts.map((text) => post(text)));
      });
      const sent = Array.from({ length: 12 }, (_, i) => `missing_${i}`);
      // The page's own calls (a later `load`, say) may come in between on a slow machine.
      const ours = run.calls.slice(before).filter((call) => call.command.startsWith('missing_'));
      expect(ours.map((call) => call.command)).toEqual(sent);
      expect(answers.map((answer) => JSON.parse(answer))).toEqual(sent.map((name) => ({ err: `command ${name} not found` })));
      expect(ours.at(-1)!.args).toEqual({ pad: 'x'.repeat(200_000) });
      await run.close();
    } finally {
      native.stop();
    }
  });
});
