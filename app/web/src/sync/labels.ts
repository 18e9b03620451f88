// The one-line description of each version in conflict review, built from its parts: the
// fixed words ("Done", "Open", "Preferences", "Deleted") go through the translation lookup,
// the user's own title and the wall time never do, so a title that happens to be an English
// key ("Notes", "Done") is shown as it was written.
import type { Translator } from '../i18n';
import { isEventOrTodo, withWhen, type PlanRecord } from '../model';
import { isObject } from '../model/values';

export function versionLabel(record: PlanRecord | null | undefined, zone: string, t: Translator): string {
  if (!isObject(record)) return t('Deleted');
  if (isEventOrTodo(record)) {
    const view = withWhen(record, zone);
    const when = view.when === null ? t(view.done ? 'Done' : 'Open') : view.when.replace('T', ' ');
    return `${view.title} · ${when}`;
  }
  if (record.kind === 'note') return record.title;
  return t('Preferences');
}
