// The smoke-test driver, its own script asset, loaded only when `load` answers in smoke-test
// mode. It drives the real screens of the running program in ten steps, the way a user would,
// checks what it sees and what the store holds, and answers the verdict: null when every check
// held, else every failure text in the order they happened, joined by ", ". A failed step adds
// its text and the run goes on with the next step; each step starts with no dialog open.
// The step being run is shown on the document element (`data-smoke-step`), so a run that hangs
// until the watchdog ends it can be told apart in a screenshot or an inspector.
import type { RecordedEvent } from '../boot';
import { settled } from '../shell/settled';
import { checkUsage, SmokeFailure, type Expected } from './checks';
import { billing } from './steps/billing';
import { calendar } from './steps/calendar';
import type { Step } from './steps/context';
import { firstLaunch } from './steps/first-launch';
import { scenesAndSounds } from './steps/sounds';
import { language } from './steps/language';
import { noteDrop } from './steps/note-drop';
import { notes } from './steps/notes';
import { plansEntries } from './steps/plans-entry';
import { tasks } from './steps/tasks';
import { upload } from './steps/upload';

const STEPS: [string, Step][] = [
  ['scene and sounds', scenesAndSounds],
  ['first launch', firstLaunch],
  ['calendar', calendar],
  ['tasks', tasks],
  ['notes', notes],
  ['plans entry points', plansEntries],
  ['language', language],
  ['plans, tokens, assistant and export', billing],
  ['attachment upload', upload],
  ['file drop on a plain note', noteDrop],
];

// What the main instance must have recorded over the whole run.
const FINAL_USAGE: Expected[] = [
  ['auth_view'],
  ['editor_open', 'event'],
  ['editor_cancel', 'event'],
  ['save_start', 'event'],
  ['save_success', 'event'],
  ['save_success', 'task'],
  ['save_success', 'note'],
];

const failureText = (error: unknown) => (error instanceof SmokeFailure ? error.message : String(error));

// Closes whatever a failed step left open in the main instance.
async function closeDialogs(root: HTMLElement): Promise<void> {
  for (const dialog of Array.from(root.querySelectorAll('dialog'))) if (dialog.open) dialog.close();
  await settled();
}

export async function smoke(recorded: RecordedEvent[]): Promise<string | null> {
  const root = document.getElementById('app');
  if (!root) return 'Missing #app';
  const failures: string[] = [];
  const marker = document.documentElement.dataset;
  for (const [n, [name, step]] of STEPS.entries()) {
    marker.smokeStep = `${n + 1} ${name}`;
    try {
      await closeDialogs(root);
      await step({ root, recorded });
    } catch (error) {
      failures.push(failureText(error));
    }
  }
  delete marker.smokeStep;
  try {
    checkUsage(recorded, FINAL_USAGE);
  } catch (error) {
    failures.push(failureText(error));
  }
  return failures.length > 0 ? failures.join(', ') : null;
}
