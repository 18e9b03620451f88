// JSON text of frozen trees, written from texts kept from earlier calls. A frozen object's text
// cannot change, so a tree that shares most of its objects with the last one written (as
// copy-on-write drafts leave it) is written by joining kept texts. The result is the text
// JSON.stringify gives: members in Object.keys order, members whose value has no JSON form
// left out, such values inside arrays written as null.
//
// The root and its members are joined from their members; deeper objects are written whole by
// JSON.stringify and their text kept. A frozen object is taken to be frozen all the way down,
// as immer leaves its results. A large object (a workspace's `plans`) is written in runs of
// members; a run whose keys and values are the same objects as in the last object written at
// that place is reused whole, so a one-entry change writes one run again, not every entry.
// Told which keys of a member a change touched since the tree last written, the runs are
// checked by their keys alone (the member order) and only the runs holding a touched key are
// written again, so nothing looks up every entry's value.

const COMPOSED_LEVELS = 2;
// Objects with at least this many members are written in runs of at most RUN members.
const LARGE = 256;
const RUN = 128;

const texts = new WeakMap<object, string>();

interface Run {
  keys: string[];
  values: unknown[];
  // The members' texts joined by commas; empty when none has a JSON form.
  text: string;
}

interface Written {
  // The object the runs were written from.
  source: object;
  // The kept runs by their first key, and by every key they hold.
  first: Map<string, Run>;
  holder: Map<string, Run>;
}

// What a change touched: `from` is the tree it started from; for a member of the root listed in
// `keys`, the keys under it whose values may differ from those under the same member of `from`.
// A member not listed is checked entry by entry. Given only for trees whose plain objects and
// arrays are all frozen, as immer leaves its results (and `from` likewise): they are not asked
// again, which for an object of many members costs a walk over them in some engines.
export interface Touched {
  from: object;
  keys: Map<string, Set<string>>;
}

// For each place a large object was written (its key under the root), what was written there.
const runsAt = new Map<string, Written>();

// Whether the text last written may be kept: false once an object in it was not frozen.
let keepable = true;
// What the tree being written touched, when known.
let touched: Touched | undefined;

function isPlainContainer(value: object): boolean {
  if (Array.isArray(value)) return Object.getPrototypeOf(value) === Array.prototype;
  const proto = Object.getPrototypeOf(value);
  // An own toJSON would replace the object's members; JSON.stringify handles that case.
  return (proto === Object.prototype || proto === null) && typeof (value as { toJSON?: unknown }).toJSON !== 'function';
}

const isFrozen = (value: object) => (touched !== undefined && isPlainContainer(value)) || Object.isFrozen(value);

const isImmutable = (value: unknown) => typeof value !== 'object' || value === null || isFrozen(value);

function member(key: string, text: string | undefined): string | undefined {
  return text === undefined ? undefined : `${JSON.stringify(key)}:${text}`;
}

// Whether the run holds the members from `at` on; their values are compared only when `record`
// is given.
function sameRun(run: Run, keys: string[], record: Record<string, unknown> | undefined, at: number): boolean {
  for (let i = 0; i < run.keys.length; i++) {
    const key = keys[at + i];
    if (run.keys[i] !== key) return false;
    if (record && run.values[i] !== record[key]) return false;
  }
  return true;
}

// The runs of `previous` that may no longer hold the values: every one when the touched keys
// are unknown or relative to another object than the one they were written from.
function staleRuns(previous: Written | undefined, place: string): Set<Run> | undefined {
  const keys = touched?.keys.get(place);
  const from = touched && (touched.from as Record<string, unknown>)[place];
  if (!keys || !previous || previous.source !== from) return undefined;
  const stale = new Set<Run>();
  for (const key of keys) {
    const run = previous.holder.get(key);
    if (run) stale.add(run);
  }
  return stale;
}

function composeLarge(record: Record<string, unknown>, keys: string[], place: string): string {
  const previous = runsAt.get(place);
  const stale = staleRuns(previous, place);
  const next = new Map<string, Run>();
  const runs: Run[] = [];
  const reusable = (at: number) => {
    const run = previous?.first.get(keys[at]!);
    if (!run || stale?.has(run)) return undefined;
    return sameRun(run, keys, stale ? undefined : record, at) ? run : undefined;
  };
  let at = 0;
  while (at < keys.length) {
    let run = reusable(at);
    if (!run) {
      // A short run just before is taken up into the new one, so appended members do not
      // leave a trail of one-member runs.
      const last = runs[runs.length - 1];
      if (last && last.keys.length < RUN) {
        runs.pop();
        next.delete(last.keys[0]!);
        at -= last.keys.length;
      }
      const built: Run = { keys: [], values: [], text: '' };
      let immutable = true;
      const parts: string[] = [];
      do {
        const key = keys[at]!;
        const value = record[key];
        immutable &&= isImmutable(value);
        const text = member(key, JSON.stringify(value));
        if (text !== undefined) parts.push(text);
        built.keys.push(key);
        built.values.push(value);
        at += 1;
      } while (at < keys.length && built.keys.length < RUN && !reusable(at));
      built.text = parts.join(',');
      run = built;
      if (!immutable) keepable = false;
      else next.set(run.keys[0]!, run);
    } else {
      at += run.keys.length;
      next.set(run.keys[0]!, run);
    }
    runs.push(run);
  }
  // Each key's run, kept up to date from the runs that left and came.
  const holder = previous?.holder ?? new Map<string, Run>();
  for (const run of previous?.first.values() ?? []) {
    if (next.get(run.keys[0]!) === run) continue;
    for (const key of run.keys) if (holder.get(key) === run) holder.delete(key);
  }
  for (const run of next.values()) {
    if (previous?.first.get(run.keys[0]!) !== run) for (const key of run.keys) holder.set(key, run);
  }
  runsAt.set(place, { source: record, first: next, holder });
  let text = '';
  for (const run of runs) if (run.text !== '') text += (text === '' ? '' : ',') + run.text;
  return `{${text}}`;
}

function compose(value: object, levels: number, place: string): string {
  if (Array.isArray(value)) {
    let text = '[';
    for (let i = 0; i < value.length; i++) {
      if (i > 0) text += ',';
      text += write(value[i], levels, place) ?? 'null';
    }
    return text + ']';
  }
  const record = value as Record<string, unknown>;
  const keys = Object.keys(record);
  if (keys.length >= LARGE) return composeLarge(record, keys, place);
  let text = '';
  for (const key of keys) {
    const written = member(key, write(record[key], levels, place === '' ? key : place));
    if (written !== undefined) text += (text === '' ? '' : ',') + written;
  }
  return `{${text}}`;
}

function write(value: unknown, levels: number, place: string): string | undefined {
  if (typeof value !== 'object' || value === null) return JSON.stringify(value);
  const known = texts.get(value);
  if (known !== undefined) return known;
  if (levels === 0 || !isPlainContainer(value)) {
    const text = JSON.stringify(value);
    if (text !== undefined && isFrozen(value)) texts.set(value, text);
    else keepable = false;
    return text;
  }
  // Kept only when this object and every object written inside it are frozen.
  const outer = keepable;
  keepable = true;
  const text = compose(value, levels - 1, place);
  if (keepable && isFrozen(value)) texts.set(value, text);
  else keepable = false;
  keepable &&= outer;
  return text;
}

// The text of `value`, as JSON.stringify(value) writes it. `changes` may tell what changed
// since an earlier tree (a copy-on-write change's patches); left out, every entry is compared.
export function frozenJson(value: unknown, changes?: Touched): string | undefined {
  keepable = true;
  touched = changes;
  try {
    return write(value, COMPOSED_LEVELS, '');
  } finally {
    touched = undefined;
  }
}
