// The one-line description of each version in conflict review. The words are English texts,
// which the screens look up in the translation tables like every other page text.
import { isEventOrTodo, withWhen, type PlanRecord } from '../model';
import { isObject } from '../model/values';

export function versionLabel(record: PlanRecord | null | undefined, zone: string): string {
  if (!isObject(record)) return 'Deleted';
  if (isEventOrTodo(record)) {
    const view = withWhen(record, zone);
    const when = view.when === null ? (view.done ? 'Done' : 'Open') : view.when.replace('T', ' ');
    return `${view.title} · ${when}`;
  }
  if (record.kind === 'note') return record.title;
  return 'Preferences';
}
