import { invoke } from './bridge';
import type { BootRecord } from './boot';

// A usage event as the page recorded it in smoke-test mode, in the tracker's call shape.
export type RecordedEvent = [event: string, target?: string, reason?: string];

// Smoke-test driver: exercises the store through the real bridge of the running program.
// Answers null when every check held, or the failure messages joined by ", ".
export async function smoke(recorded: RecordedEvent[]): Promise<string | null> {
  const failures: string[] = [];
  const check = (ok: boolean, message: string) => {
    if (!ok) failures.push(message);
  };
  try {
    // The page's inline styles must survive the policy the shell adds to every page.
    check(document.body.style.backgroundColor !== '', 'Inline styles are blocked');
    check(
      recorded.some(([event, target]) => event === 'screen_view' && target === 'calendar'),
      'The calendar screen was not recorded',
    );
    // The page saves the upgraded empty workspace once at start; give that save time to land.
    let first = (await invoke('load')) as BootRecord;
    for (let tries = 0; first.version === 0 && tries < 100; tries++) {
      await new Promise((resolve) => setTimeout(resolve, 20));
      first = (await invoke('load')) as BootRecord;
    }
    check(first.smoke === true && first.owner === 'local', 'Expected the smoke-test profile');
    check(first.version === 1 && (first.data as { schema?: number } | null)?.schema === 2, 'The empty workspace was not saved at start');

    const data = { plans: { b: 1, a: { z: true, y: [3, 'x'] } }, notes: [], cursor: 7, schema: 2 };
    let refused: unknown = null;
    try {
      await invoke('save', { owner: 'local', version: 0, data });
    } catch (error) {
      refused = error;
    }
    check(refused === 'stale_window', 'A stale save was not refused');
    const saved = await invoke('save', { owner: 'local', version: first.version, data });
    check(saved === first.version + 1, 'A save from the current version was not accepted');

    const again = (await invoke('load')) as BootRecord;
    check(
      JSON.stringify(again.data) ===
        '{"cursor":7,"notes":[],"plans":{"a":{"y":[3,"x"],"z":true},"b":1},"schema":2}',
      'Reload did not give the members in byte order',
    );
  } catch (error) {
    failures.push(String(error));
  }
  return failures.length ? failures.join(', ') : null;
}
