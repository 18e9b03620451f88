// The rest of the boot, once `load` has answered: open the workspace, fetch the message table
// of the language it opens in (the first render already speaks it), mount the main component,
// wait for its first frame, record `workspace_ready`, and in smoke-test mode hand over to the
// smoke driver (its own module, loaded only then).
import { render } from 'preact';
import { invoke } from './bridge';
import type { BootRecord, RecordedEvent } from './boot';
import { applyDocumentLanguage, deviceLanguages, messageTables } from './i18n';
import { openWorkspace } from './model';
import { App } from './shell/App';
import { startLocale } from './shell/language';
import { localStore } from './shell/local-store';
import type { Track } from './shell/services';
import type { UsageTracker } from './shell/usage';
import { settled } from './shell/settled';

export async function start(record: BootRecord, tracker: UsageTracker, root: HTMLElement): Promise<void> {
  const recorded: RecordedEvent[] = [];
  // In smoke-test mode screens record into a list for the driver, keeping the call's shape.
  const track: Track = record.smoke
    ? (...args: unknown[]) => void recorded.push(args as RecordedEvent)
    : (event, target, reason) => tracker.track(event, target, reason);
  // The payload was just read from `load` and the boot record only passes it on.
  const opened = openWorkspace(record.data, true);
  // Without its table the page opens in English and shows the language once a later fetch
  // brings it; a missing translation is no reason to keep the user from the planner.
  const locale = startLocale(opened.workspace, record.smoke, localStore, deviceLanguages(window));
  await messageTables.load(locale).catch(() => {});
  // The document's language and direction hold from the first frame on (the fonts of Chinese,
  // Japanese and Korean text and an Arabic page's mirroring follow them).
  applyDocumentLanguage(document, messageTables.loaded(locale) ? locale : 'en');
  render(<App boot={record} opened={opened} track={track} />, root);
  await settled();
  tracker.track('workspace_ready');
  if (!record.smoke) return;
  let verdict: string | null;
  try {
    const { smoke } = await import('./smoke/smoke');
    verdict = await smoke(recorded);
  } catch (error) {
    verdict = String(error);
  }
  await invoke('smoke_finish', { passed: verdict === null, failure: verdict });
}
