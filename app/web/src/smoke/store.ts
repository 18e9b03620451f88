// What the real store holds, read back through `load` as the page reads it at start.
import type { BootRecord } from '../boot';
import { invoke } from '../bridge';
import { isEventOrTodo, upgradeItem, type Item, type Note, type PlanRecord } from '../model';

export const loadStored = async () => (await invoke('load')) as BootRecord;

export function storedRecords(data: unknown): { id: string; value: PlanRecord }[] {
  const plans = (data as { plans?: Record<string, { value?: PlanRecord | null }> } | null)?.plans ?? {};
  return Object.entries(plans).flatMap(([id, entry]) => (entry?.value ? [{ id, value: entry.value }] : []));
}

export const storedItems = (data: unknown, kind: Item['kind']) =>
  storedRecords(data).flatMap(({ id, value }) =>
    isEventOrTodo(value) && value.kind === kind ? [{ id, value: upgradeItem(value) }] : [],
  );

export const storedNotes = (data: unknown) =>
  storedRecords(data).flatMap(({ id, value }) => (value.kind === 'note' ? [{ id, value: value as Note }] : []));
