// The assistant's proposals: reading one against the workspace (it must still fit what the
// request was sent about) into the record it would store, and turning that record into the
// item editor's fields. Nothing here stores anything: the user saves from the editor.
import {
  entryOf,
  fromLocalText,
  isEventOrTodo,
  isTimeValue,
  referenceZone,
  upgradeItem,
  utcMidnight,
  withWhen,
  type Item,
  type LegacyItem,
  type Workspace,
} from '../model';
import { isObject, type JsonObject } from '../model/values';
import { editorFieldsOf, type EditorFields } from '../views/state';

export interface Proposal {
  tool: string;
  arguments: JsonObject;
}

export interface ReadProposal {
  id: string;
  plan: Item;
  remove: boolean;
}

export type ProposalError = 'invalid' | 'stale';

function raise(code: ProposalError): never {
  throw new Error(code);
}

const VERBS = ['add', 'edit', 'delete'];
const KINDS = ['todo', 'event'];

// The proposals of an answer, one for each element of its list. A malformed one (not an
// object, no text tool, no argument object) is kept too: its button stays, and reviewing it
// answers that the calendar changed, as for any proposal that does not fit.
export function proposalsOf(value: unknown): Proposal[] {
  if (!Array.isArray(value)) return [];
  return value.map((entry) => {
    const fields = isObject(entry) ? entry : {};
    return {
      tool: typeof fields.tool === 'string' ? fields.tool : '',
      arguments: isObject(fields.arguments) ? fields.arguments : {},
    };
  });
}

const text = (value: unknown): string | undefined => (typeof value === 'string' ? value : undefined);

export function isDeletion(proposal: Proposal): boolean {
  return proposal.tool.startsWith('delete');
}

// The bold title of a proposal's button: its own title, else its target's in the snapshot.
export function proposalTitle(proposal: Proposal, snapshot: Workspace): string {
  const own = text(proposal.arguments.title);
  if (own) return own;
  const target = text(proposal.arguments.target_id) ?? '';
  const before = target === '' ? undefined : entryOf(snapshot, target)?.value;
  return isEventOrTodo(before) && typeof before.title === 'string' ? before.title : '';
}

export function readProposal(proposal: Proposal, workspace: Workspace, snapshot: Workspace, now = Date.now()): ReadProposal {
  const split = proposal.tool.indexOf('_');
  const verb = split < 0 ? proposal.tool : proposal.tool.slice(0, split);
  const kind = split < 0 ? '' : proposal.tool.slice(split + 1);
  if (!VERBS.includes(verb) || !KINDS.includes(kind)) raise('invalid');
  const args = proposal.arguments;

  const rawTarget = args.target_id;
  const target = rawTarget === undefined || rawTarget === null ? '' : String(rawTarget);
  const entry = target === '' ? undefined : entryOf(workspace, target);
  const current = isEventOrTodo(entry?.value) ? upgradeItem(entry!.value as Item | LegacyItem) : null;

  if (verb === 'add') {
    if (target !== '') raise('stale');
  } else {
    if (!current || current.kind !== kind || entry!.conflict === true) raise('stale');
    if (JSON.stringify(entry!.value) !== JSON.stringify(entryOf(snapshot, target)?.value)) raise('stale');
  }

  const task = kind === 'todo';
  const zone = referenceZone(workspace);
  const old = current ? withWhen(current, zone).when : null;
  const date = text(task ? args.due_date : args.date) ?? old?.slice(0, 10);
  const time = text(task ? args.due_time : args.time);
  const allDayKept = time === undefined && current !== null && current.day !== null;
  const clearTime = args.clear_time === true;
  const clock = clearTime ? '09:00' : (time ?? old?.slice(-5) ?? '09:00');
  const wall = date !== undefined && args.clear_date !== true ? `${date}T${clock}` : null;
  const day = allDayKept && wall !== null && !clearTime ? date! : null;

  let at: number | null = null;
  if (day !== null) at = utcMidnight(day);
  else if (wall !== null) {
    // The stored instant is kept only for a timed record whose wall time stays the same; an
    // all-day record's `at` is a UTC midnight, not the instant of its wall time.
    at = current?.hasTime && wall === old ? current.at : fromLocalText(wall, zone);
  }

  const base = current ?? upgradeItem({ kind: kind as Item['kind'] });
  const plan: Item = {
    ...upgradeItem(base),
    title: text(args.title) ?? current?.title ?? '',
    group: current?.group ?? 'personal',
    done: typeof args.is_done === 'boolean' ? args.is_done : (current?.done ?? false),
    kind: kind as Item['kind'],
    at,
  };
  plan.day = day;
  plan.hasTime = at !== null && day === null;
  if (verb === 'add') plan.createdAt = now;

  // Only an empty title is refused here; one of blanks opens in the editor, which will not
  // save it.
  if (plan.title === '' || (wall !== null && !isTimeValue(at))) raise('invalid');
  return { id: target, plan, remove: verb === 'delete' };
}

// The item editor's fields for a read proposal; the snapshot is what is stored now, so the
// editor's own save refuses when the record changes while the review is open.
export function editorFromProposal(read: ReadProposal, workspace: Workspace): EditorFields {
  const item = withWhen(read.plan, referenceZone(workspace));
  const stored = read.id === '' ? undefined : entryOf(workspace, read.id)?.value;
  return editorFieldsOf(item, read.id, stored === undefined ? '' : JSON.stringify(stored));
}
