// Records and entries for the sync tests, on top of the model's fixtures.
import type { Note, PlanEntry, PlanRecord, RichDocument } from '../../src/model';
import { sortKeys } from './service';

export { A, B, C, D, allDay, clean, item, task, workspaceOf } from '../model/fixtures';

export const ASSET = 'f0f0f0f0-0000-4000-8000-000000000001';

export function richDoc(assetId?: string): RichDocument {
  const content: RichDocument['doc']['content'] = [{ type: 'paragraph', content: [{ type: 'text', text: 'Hello' }] }];
  if (assetId) content.push({ type: 'image', attrs: { assetId, name: 'cat.png' } });
  return { version: 1, doc: { type: 'doc', content } };
}

export function note(fields: Partial<Note> = {}): Note {
  return { kind: 'note', title: 'Note', body: 'Hello', createdAt: 1700000000000, manualOrder: null, ...fields };
}

export function pending(value: PlanRecord | null, fields: Partial<PlanEntry> = {}): PlanEntry {
  return { rev: 0, base: null, value, pending: `op-${Math.random()}`, ...fields };
}

// A record as it comes back through `load` or `request`: members in key order.
export const received = <T>(record: T): T => sortKeys(structuredClone(record));
