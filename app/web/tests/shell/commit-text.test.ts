// The text a commit sends: written from kept texts of the objects a change did not touch, it
// must be byte for byte what a deep copy, the same change and JSON.stringify of the whole
// message give, change after change (kept texts that went stale would show up here).
import fc from 'fast-check';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SETTINGS_ID, stageEdit, type PlanEntry, type Workspace } from '../../src/model';
import { A, B, C, clean, item, task, workspaceOf } from '../model/fixtures';

// Operation ids are counted, so that the same change gives the same text twice.
let ops = 0;
vi.mock('../../src/model/ids', async (original) => ({
  ...(await original<typeof import('../../src/model/ids')>()),
  newId: () => `00000000-0000-4000-8000-${String(++ops).padStart(12, '0')}`,
}));

async function chainOver(workspace: Workspace, answer: (text: string) => string) {
  vi.resetModules();
  const sent: string[] = [];
  (globalThis as { window?: unknown }).window = {
    webkit: { messageHandlers: { mirabont: { postMessage: async (text: string) => (sent.push(text), answer(text)) } } },
  };
  const { invoke } = await import('../../src/bridge');
  const { createCommitChain } = await import('../../src/shell/commits');
  const chain = createCommitChain<Workspace>({ invoke, owner: () => 'acct', workspace, version: 7 });
  return { chain, sent };
}

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

type Change = (draft: Workspace) => boolean | void;

// A record as a store or a peer may hold it: integer-like member names (which JavaScript
// lists first), an own "__proto__" member as JSON.parse makes it, members in no sorted order.
const odd = () => JSON.parse('{"title":"Odd","kind":"event","10":"ten","2":"two","__proto__":{"x":1},"at":null}');

const idOf = (n: number) => `00000000-0000-4000-9000-${String(n).padStart(12, '0')}`;

// Large workspaces are written in runs of entries, reused where nothing in them changed.
function start(extra = 0): Workspace {
  const workspace = workspaceOf({ [A]: clean(item()), [B]: clean(task()) }, 'Europe/Berlin');
  for (let n = 0; n < extra; n++) workspace.plans[idOf(n)] = clean(item({ title: `Extra ${n}`, createdAt: n }));
  workspace.plans['42'] = { rev: 1, base: odd(), value: odd() };
  const steps = () => [{ id: 's1', title: 'step', is_done: false }];
  workspace.plans[C] = { rev: 2, base: task({ title: 'Old', subtasks: steps() }), value: task({ title: 'New', subtasks: steps() }), pending: 'p1' };
  workspace.cursor = 5;
  return workspace;
}

const CHANGES: [string, Change][] = [
  ['nothing (the save after opening)', () => true],
  ['add an event', (d) => stageEdit(d, '11111111-1111-4111-8111-111111111111', item({ title: 'Added' }))],
  ['edit a title', (d) => stageEdit(d, A, { ...d.plans[A]!.value!, title: 'Renamed' } as never)],
  ['tick a subtask inside the stored record', (d) => void ((d.plans[C]!.value as { subtasks: { is_done: boolean }[] }).subtasks[0]!.is_done = true)],
  ['delete a record', (d) => stageEdit(d, A, null)],
  ['drop an entry outright', (d) => void delete d.plans[A]],
  ['re-add a member, which moves it last', (d) => {
    const value = d.plans['42']!.value as unknown as Record<string, unknown>;
    delete value.title;
    value.title = 'Odd again';
    value['7'] = 'seven';
  }],
  ['change the settings', (d) => stageEdit(d, SETTINGS_ID, { kind: 'settings', timeZone: 'Asia/Tokyo' })],
  ['one object in two places (a batch edit)', (d) => {
    d.enabled = true;
    d.flight.push({ id: B, base: 3, op: 'p9', value: d.plans[B]!.value });
  }],
  ['members with no JSON form', (d) => {
    d.lastSync = Number.NaN;
    d.more = undefined;
    (d.notes as unknown[]).push(undefined, -0);
  }],
  ['add a record under an integer-like id, which goes first', (d) => void (d.plans['7'] = clean(task({ title: 'Seven' })))],
  ['delete records across the workspace', (d) => {
    for (const id of Object.keys(d.plans).filter((_, i) => i % 37 === 3)) delete d.plans[id];
  }],
  ['append many records', (d) => {
    for (let n = 0; n < 300; n++) d.plans[idOf(10_000 + n)] = clean(item({ title: `Appended ${n}` }));
  }],
  ['re-add an entry as it was, which moves it last', (d) => {
    const entry = d.plans[B]!;
    delete d.plans[B];
    d.plans[B] = entry;
  }],
  ['change an entry and change it back', (d) => {
    const entry = d.plans[A]!;
    d.plans[A] = clean(item({ title: 'Briefly' }));
    d.plans[A] = entry;
  }],
  ['a new entries object with one entry changed, and an entry changed inside it', (d) => {
    d.plans = { ...d.plans, [B]: clean(task({ title: 'Rebuilt' })) };
    (d.plans[C]!.value as { title: string }).title = 'Changed inside';
  }],
  ['edit the last record', (d) => {
    const last = Object.keys(d.plans).at(-1)!;
    d.plans[last] = { ...d.plans[last]!, rev: 99 };
  }],
  ['tombstones', (d) => {
    d.deleted = {};
    for (let n = 0; n < 400; n++) d.deleted[idOf(20_000 + n)] = n;
  }],
  ['one more tombstone and a changed one', (d) => {
    d.deleted![idOf(20_000 + 200)] = 1000;
    d.deleted![idOf(30_000)] = 1;
  }],
  ['stage an attachment', (d) => void ((d.assets ??= {})['f1'] = { id: 'f1', name: 'a.pdf', image: false, data: 'QUJD'.repeat(1000) })],
  ['a refused change (saves nothing)', () => false],
  ['acknowledge the batch', (d) => {
    const edit = d.flight[0]!;
    d.plans[B] = { rev: 4, base: edit.value, value: edit.value };
    d.flight = [];
  }],
];

describe('the text of a commit', () => {
  it.each([
    ['a small workspace', 0],
    ['a workspace of 700 records', 700],
  ])('is the full JSON text of the copy, change after change (%s)', async (_, extra) => {
    const { chain, sent } = await chainOver(start(extra), (text) => `{"ok":${(JSON.parse(text).args.version as number) + 1}}`);
    // The old way: a deep copy changed in place and the whole message written again.
    let plain = start(extra);
    let version = 7;
    for (const [name, change] of CHANGES) {
      const copy = structuredClone(plain);
      ops = 0;
      const changed = change(copy) !== false;
      const count = sent.length;
      ops = 0;
      await expect(chain.commit(change), name).resolves.toBe(changed);
      if (!changed) {
        expect(sent, name).toHaveLength(count);
        continue;
      }
      expect(sent[count], name).toBe(JSON.stringify({ cmd: 'save', args: { owner: 'acct', version, data: copy } }));
      plain = copy;
      version += 1;
    }
    expect(sent).toHaveLength(CHANGES.length - 1);
  });

  it('the workspace the chain holds cannot be changed in place, so kept texts stay true', async () => {
    const { chain } = await chainOver(start(), () => '{"ok":8}');
    await chain.commit(CHANGES[2]![1]);
    const held = chain.state().workspace;
    expect(() => {
      (held.plans[B]!.value as { title: string }).title = 'sneaky';
    }).toThrow(TypeError);
    expect(() => {
      held.plans[A] = clean(null);
    }).toThrow(TypeError);
  });
});

// Random runs of changes on a workspace large enough to be written in runs, each commit checked
// against JSON.stringify of a plain copy given the same changes. An entry may come back as an
// object from an earlier workspace, and the chain may be reset to an earlier workspace, whose
// kept texts are then the wrong ones to trust. The plain copies are made through JSON text, so
// that, as in the chain's drafts, an object reached from two places changes only where it is
// changed.
const jsonCopy = <T,>(value: T): T => JSON.parse(JSON.stringify(value)) as T;
type Step =
  | { op: 'edit' | 'tick' | 'nested' | 'rebuild' | 'delete' | 'readd' | 'restore' | 'same'; at: number; back: number }
  | { op: 'add'; key: string }
  | { op: 'move'; at: number; to: number }
  | { op: 'reset'; back: number };

const stepArb: fc.Arbitrary<Step> = fc.oneof(
  fc.record({ op: fc.constantFrom('edit', 'tick', 'nested', 'rebuild', 'delete', 'readd', 'restore', 'same'), at: fc.nat(), back: fc.nat(3) }),
  fc.record({ op: fc.constant('add'), key: fc.oneof(fc.uuid(), fc.nat(99).map(String)) }),
  fc.record({ op: fc.constant('move'), at: fc.nat(), to: fc.nat() }),
  fc.record({ op: fc.constant('reset'), back: fc.nat(3) }),
) as fc.Arbitrary<Step>;

// Applies a step to a workspace: `pick` finds an entry in an earlier one (the chain's own
// frozen objects, or plain copies of them for the reference).
function apply(step: Exclude<Step, { op: 'reset' }>, d: Workspace, n: number, pick: (back: number, key: string) => PlanEntry | undefined) {
  const keys = Object.keys(d.plans);
  const key = 'at' in step ? keys[step.at % keys.length]! : step.key;
  switch (step.op) {
    case 'edit': d.plans[key] = clean(item({ title: `Edit ${n}` })); break;
    case 'tick': d.plans[key] = { ...d.plans[key]!, rev: n }; break;
    case 'nested': (d.plans[key]!.value as { title: string }).title = `Nested ${n}`; break;
    // The whole member replaced by a new object with one entry changed.
    case 'rebuild': d.plans = { ...d.plans, [key]: clean(task({ title: `Rebuilt ${n}` })) }; break;
    case 'delete': delete d.plans[key]; break;
    case 'readd': {
      const entry = d.plans[key]!;
      delete d.plans[key];
      d.plans[key] = entry;
      break;
    }
    case 'restore': {
      const earlier = pick(step.back, key);
      if (earlier) d.plans[key] = earlier;
      break;
    }
    case 'same': d.plans[key] = d.plans[key]!; break;
    case 'add': d.plans[key] = clean(task({ title: `Added ${n}` })); break;
    case 'move': d.plans[keys[step.to % keys.length]!] = d.plans[key]!; break;
  }
}

describe('the text of a commit, over random changes', () => {
  it('is the full JSON text of the copy after every commit, resets and returning entries included', async () => {
    await fc.assert(
      fc.asyncProperty(fc.array(fc.array(stepArb, { minLength: 1, maxLength: 3 }), { minLength: 1, maxLength: 12 }), async (commits) => {
        const { chain, sent } = await chainOver(start(300), () => '{"ok":7}');
        const held = [chain.state().workspace];
        const plain = [start(300)];
        for (const [n, steps] of commits.entries()) {
          const reset = steps.find((step) => step.op === 'reset');
          if (reset) {
            const back = Math.min(reset.back, held.length - 1);
            chain.reset(held.at(-1 - back)!, 7);
            held.push(held.at(-1 - back)!);
            plain.push(jsonCopy(plain.at(-1 - back)!));
            continue;
          }
          const changes = steps as Exclude<Step, { op: 'reset' }>[];
          const copy = jsonCopy(plain.at(-1)!);
          const pick = (list: Workspace[], wrap: (entry: PlanEntry) => PlanEntry) => (back: number, key: string) => {
            const entry = list.at(-1 - Math.min(back, list.length - 1))!.plans[key];
            return entry && wrap(entry);
          };
          for (const step of changes) apply(step, copy, n, pick(plain, jsonCopy));
          const count = sent.length;
          await chain.commit((d) => {
            for (const step of changes) apply(step, d, n, pick(held, (entry) => entry));
          });
          held.push(chain.state().workspace);
          plain.push(copy);
          const expected = JSON.stringify({ cmd: 'save', args: { owner: 'acct', version: 7, data: copy } });
          if (sent.length > count) expect(sent.at(-1)).toBe(expected);
          else expect(JSON.stringify(chain.state().workspace)).toBe(JSON.stringify(copy));
        }
      }),
      { numRuns: 40 },
    );
  });
});

describe('a commit that does not land', () => {
  it.each([
    ['a refused save', (text: string) => (text.includes('"save"') ? '{"err":"stale_window"}' : '{"ok":null}'), undefined],
    ['a change that throws half way', () => '{"ok":8}', 'invalid_date'],
  ])('%s leaves the shown workspace as it was', async (_, answer, thrown) => {
    const shown = start();
    const before = JSON.stringify(shown);
    const { chain } = await chainOver(shown, answer);
    const held = chain.state().workspace;
    const outcome = chain.commit((d) => {
      (d.plans[C]!.value as { subtasks: { title: string }[] }).subtasks[0]!.title = 'changed';
      stageEdit(d, A, null);
      d.cursor = 99;
      if (thrown) throw new Error(thrown);
    });
    await expect(outcome).rejects.toBeDefined();
    expect(chain.state().workspace).toBe(held);
    expect(JSON.stringify(chain.state().workspace)).toBe(before);
    expect(chain.state().stale).toBe(thrown === undefined);
  });
});
