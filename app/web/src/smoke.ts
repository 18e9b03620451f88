import type { Invoke } from './bridge';
import type { BootRecord } from './boot';

// Smoke-test driver: exercises the store through the real bridge of the running program.
// Answers null when every check held, or the failure messages joined by ", ".
export async function smoke(invoke: Invoke): Promise<string | null> {
  const failures: string[] = [];
  const check = (ok: boolean, message: string) => {
    if (!ok) failures.push(message);
  };
  try {
    // The page's inline styles must survive the policy the shell adds to every page.
    check(document.body.style.backgroundColor !== '', 'Inline styles are blocked');
    const first = (await invoke('load')) as BootRecord;
    check(first.smoke === true && first.owner === 'local', 'Expected the smoke-test profile');
    check(first.version === 0 && first.data === null, 'Expected an empty store');

    const data = { plans: { b: 1, a: { z: true, y: [3, 'x'] } }, notes: [], cursor: 7, schema: 2 };
    const saved = await invoke('save', { owner: 'local', version: 0, data });
    check(saved === 1, 'First save did not answer version 1');

    let refused: unknown = null;
    try {
      await invoke('save', { owner: 'local', version: 0, data });
    } catch (error) {
      refused = error;
    }
    check(refused === 'stale_window', 'A stale save was not refused');

    const again = (await invoke('load')) as BootRecord;
    check(again.version === 1, 'Reload did not answer version 1');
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
