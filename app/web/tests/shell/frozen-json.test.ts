// Written from kept texts, the JSON text of a tree must still be JSON.stringify's whenever
// something in it may have changed: objects that are not frozen, or frozen only on top.
import { describe, expect, it } from 'vitest';
import { frozenJson } from '../../src/shell/frozen-json';

const many = (count: number, value: (n: number) => unknown) =>
  Object.fromEntries(Array.from({ length: count }, (_, n) => [`k${n}`, value(n)]));

// Each case: a tree, written once, then changed in place where it is not frozen, written again.
const CASES: [string, () => { tree: Record<string, unknown>; change: (tree: Record<string, unknown>) => void }][] = [
  ['a tree that is not frozen', () => ({
    tree: { plans: many(3, (n) => ({ n })), list: [1, { a: 2 }] },
    change: (t) => {
      (t.plans as Record<string, { n: number }>).k1!.n = 10;
      (t.list as unknown[]).push(3);
    },
  })],
  ['a large member that is not frozen', () => ({
    tree: { plans: many(600, (n) => ({ n })) },
    change: (t) => {
      (t.plans as Record<string, { n: number }>).k300!.n = -1;
      delete (t.plans as Record<string, unknown>).k0;
    },
  })],
  ['a frozen large member whose entries are not', () => ({
    tree: { plans: Object.freeze(many(600, (n) => ({ n }))) },
    change: (t) => void ((t.plans as Record<string, { n: number }>).k599!.n = 7),
  })],
  ['frozen on top only', () => ({
    tree: Object.freeze({ a: { b: [1] }, c: 1 }) as Record<string, unknown>,
    change: (t) => void (t.a as { b: number[] }).b.push(2),
  })],
];

describe('frozenJson', () => {
  it.each(CASES)('follows changes in %s', (_, make) => {
    const { tree, change } = make();
    expect(frozenJson(tree)).toBe(JSON.stringify(tree));
    change(tree);
    expect(frozenJson(tree)).toBe(JSON.stringify(tree));
  });

  it('writes what JSON.stringify writes for values without a plain JSON form', () => {
    const sparse = [1, , 3]; // eslint-disable-line no-sparse-arrays
    const tree = Object.freeze({
      when: new Date(Date.UTC(2025, 0, 2)),
      own: { toJSON: () => 'replaced', x: 1 },
      list: Object.freeze([undefined, () => 1, Symbol('s'), Number.NaN, -0, Infinity]),
      sparse,
      gone: undefined,
      fn: () => 2,
      nested: Object.freeze({ set: new Set([1]), map: new Map([[1, 2]]), bare: Object.assign(Object.create(null), { z: 1 }) }),
      large: Object.freeze(many(300, (n) => (n % 3 === 0 ? undefined : n % 3 === 1 ? 'x' : Object.freeze({ n })))),
      text: 'quote " backslash \\ line\n \u2028 \ud800 lone',
    });
    expect(frozenJson(tree)).toBe(JSON.stringify(tree));
    expect(frozenJson(tree)).toBe(JSON.stringify(tree));
  });
});
