import { describe, expect, it } from 'vitest';
import { messageKeys, messageTables } from '../../src/i18n';
import { placeholders, tableProblems } from './tableProblems';

const keys = ['Done', 'Restored. {count} new items.', 'Pending · ', 'Update to {version}'];
const good = {
  Done: 'Fertig',
  'Restored. {count} new items.': '{count} neue Einträge wiederhergestellt.',
  'Pending · ': 'Ausstehend · ',
  'Update to {version}': 'Auf {version} aktualisieren',
};

describe('the table check', () => {
  it('accepts a complete table', () => {
    expect(tableProblems(keys, good)).toEqual([]);
  });

  const { Done: _dropped, ...withoutDone } = good;
  const reordered = Object.fromEntries(Object.entries(good).reverse());
  const broken: [string, Record<string, unknown>, string][] = [
    ['a missing key', withoutDone, 'missing: Done'],
    ['an extra key', { ...good, Extra: 'x' }, 'unknown: Extra'],
    ['keys out of order', reordered, 'order: '],
    ['an empty value', { ...good, Done: '  ' }, 'empty: Done'],
    ['a lost placeholder', { ...good, 'Update to {version}': 'Aktualisieren' }, 'placeholders: Update'],
    ['an added placeholder', { ...good, Done: 'Fertig {count}' }, 'placeholders: Done'],
    ['a translated placeholder', { ...good, 'Update to {version}': 'Auf {Version} aktualisieren' }, 'placeholders'],
    ['a broken brace', { ...good, 'Update to {version}': 'Auf {version} {aktualisieren' }, 'brace: Update'],
    ['a dropped trailing blank', { ...good, 'Pending · ': 'Ausstehend ·' }, 'trailing blank'],
  ];
  it.each(broken)('reports %s', (_name, table, problem) => {
    expect(tableProblems(keys, table).join('\n')).toContain(problem);
  });
});

describe('the message tables', () => {
  it('has 238 distinct keys', () => {
    expect(new Set(messageKeys).size).toBe(238);
  });

  it.each(Object.keys(messageTables) as (keyof typeof messageTables)[])('%s lists every key in order with its placeholders', (code) => {
    expect(tableProblems(messageKeys, messageTables[code] ?? {})).toEqual([]);
  });

  it('maps every English key to itself', () => {
    for (const key of messageKeys) expect(messageTables.en?.[key]).toBe(key);
  });

  it('uses only the placeholder names the page fills', () => {
    const names = new Set(messageKeys.flatMap(placeholders));
    expect([...names].sort()).toEqual(['accountLimit', 'count', 'fileLimit', 'name', 'percent', 'version']);
  });
});
