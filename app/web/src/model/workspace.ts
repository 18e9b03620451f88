// The workspace: the whole planner of one owner as one JSON document, saved whole through
// `save`. `stageEdit` is the only way a record changes; `migrateWorkspace` brings an old or
// empty payload to schema 2. Functions that change a workspace change the object they are
// given: the shell calls them on the deep copy inside a commit.

import { fail } from './errors';
import { isRecordId, newId, SETTINGS_ID } from './ids';
import { isEventOrTodo, upgradeItem, validateRecord, type PlanRecord, type Settings } from './records';
import { isObject, type JsonObject } from './values';

export interface PlanEntry {
  rev: number;
  base: PlanRecord | null;
  value: PlanRecord | null;
  pending?: string;
  conflict?: boolean;
}

// One element of `flight`: a change sent to the service and not yet answered.
export interface Edit {
  id: string;
  base: number;
  op: string;
  value: PlanRecord | null;
}

export interface StagedAsset {
  id: string;
  name: string;
  image: boolean;
  data: string;
}

export interface Workspace {
  plans: Record<string, PlanEntry>;
  cursor: number;
  enabled: boolean;
  notes: unknown[];
  flight: Edit[];
  schema?: number;
  wireVersion?: number;
  more?: boolean;
  deleted?: Record<string, number>;
  assets?: Record<string, StagedAsset>;
  restoredIDs?: Record<string, string>;
  lastSync?: number;
  auto?: boolean;
  enroll?: boolean;
  imported?: boolean;
  lang?: string;
}

export const SCHEMA = 2;

export function emptyWorkspace(): Workspace {
  return { plans: {}, cursor: 0, enabled: false, notes: [], flight: [] };
}

// The entry under an id, for reading: own members only, so "constructor" or "__proto__" never
// resolve. Read through the member's descriptor, a copy-on-write draft hands out the shared
// entry itself (or the draft already made of it) rather than a new draft, so reading an entry
// and then replacing it leaves the commit no stray draft to settle, which costs a walk over
// every entry. Changes go through `workspace.plans[id]`.
export function entryOf(workspace: Workspace, id: string): Readonly<PlanEntry> | undefined {
  return Object.getOwnPropertyDescriptor(workspace.plans, id)?.value as PlanEntry | undefined;
}

export function settingsOf(workspace: Workspace): Settings {
  const value = entryOf(workspace, SETTINGS_ID)?.value;
  return isObject(value) && value.kind === 'settings' ? (value as Settings) : { kind: 'settings' };
}

// The reference time zone; empty text means the device's zone.
export function referenceZone(workspace: Workspace): string {
  const zone = settingsOf(workspace).timeZone;
  return typeof zone === 'string' ? zone : '';
}

export function stageEdit(workspace: Workspace, id: string, value: PlanRecord | JsonObject | null): void {
  const entry = entryOf(workspace, id);
  if (entry?.conflict === true) fail('conflict');
  if (value === null) {
    const inFlight = workspace.flight.some((edit) => isObject(edit) && edit.id === id);
    if (entry && (entry.rev ?? 0) === 0 && !inFlight) {
      delete workspace.plans[id];
      return;
    }
    // A tombstone for an id never seen here is only ever made under a real record id.
    if (!entry && !isRecordId(id)) fail('invalid_backup');
  }
  const record = value === null ? null : validateRecord(id, isEventOrTodo(value) ? upgradeItem(value) : value).value;
  workspace.plans[id] = { rev: entry?.rev ?? 0, base: entry?.base ?? null, value: record, pending: newId() };
}

// Brings a workspace to schema 2 in place and returns it. Records already in `plans` are not
// re-checked: old-format items stay until they are staged again, and readers upgrade them.
export function migrateWorkspace(workspace: Workspace): Workspace {
  if (workspace.schema === SCHEMA) return workspace;
  if (workspace.plans === undefined) workspace.plans = {};
  if (workspace.notes === undefined) workspace.notes = [];
  if (!isObject(workspace.plans) || !Array.isArray(workspace.notes)) fail('invalid_backup');
  workspace.schema = SCHEMA;
  workspace.enabled = false;
  workspace.cursor = 0;
  workspace.flight = [];
  for (const entry of Object.values(workspace.plans)) {
    if (isObject(entry) && entry.pending !== undefined) entry.pending = newId();
  }
  for (const note of workspace.notes) {
    if (!isObject(note)) fail('invalid_backup');
    stageEdit(workspace, newId(), { ...note, kind: 'note', createdAt: 0, manualOrder: null });
  }
  workspace.notes = [];
  if (workspace.lang !== undefined && workspace.lang !== null) {
    // Merged into any settings record already present, so its other fields survive.
    stageEdit(workspace, SETTINGS_ID, { ...settingsOf(workspace), kind: 'settings', uiLanguage: workspace.lang });
  }
  return workspace;
}

// The workspace to start from after `load`: a migrated deep copy of the stored payload, or of
// the empty workspace when nothing is stored. `needsSave` tells the shell to save it once.
// A caller that hands over the only reference to a payload just read (`owned`) has it
// migrated in place instead: copying ten thousand records costs the first start a lot.
export function openWorkspace(data: unknown, owned = false): { workspace: Workspace; needsSave: boolean } {
  if (data !== null && !isObject(data)) fail('invalid_backup');
  const copy = (data === null ? emptyWorkspace() : owned ? data : structuredClone(data)) as Workspace;
  const needsSave = data === null || copy.schema !== SCHEMA;
  return { workspace: migrateWorkspace(copy), needsSave };
}
