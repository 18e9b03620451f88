import { beforeAll, describe, expect, it } from 'vitest';
import { languageNames, messageKeys, messageTables, type LanguageCode, type MessageTable } from '../../src/i18n';
import { loadTables } from './loaded-tables';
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
    ['a stray blank', { ...good, Done: 'Fertig ' }, 'stray blank: Done'],
    ['a doubled blank', { ...good, 'Update to {version}': 'Auf  {version} aktualisieren' }, 'stray blank: Update'],
  ];
  it.each(broken)('reports %s', (_name, table, problem) => {
    expect(tableProblems(keys, table).join('\n')).toContain(problem);
  });
});

// Every table, fetched as the page fetches them.
let tables: Record<LanguageCode, MessageTable>;
beforeAll(async () => {
  tables = await loadTables();
});

describe('the message tables', () => {
  it('has 238 distinct keys', () => {
    expect(new Set(messageKeys).size).toBe(238);
  });

  it('has a table for every language and none other', () => {
    expect([...messageTables.codes].sort()).toEqual(languageNames.map((entry) => entry.code).sort());
  });

  it.each(languageNames.map((entry) => entry.code))('%s lists every key in order with its placeholders', (code) => {
    expect(tableProblems(messageKeys, tables[code])).toEqual([]);
  });

  it('maps every English key to itself', () => {
    for (const key of messageKeys) expect(tables.en[key]).toBe(key);
  });

  it('keeps the Korean wording that the smoke run looks for', () => {
    expect(tables.ko['New Note']).toBe('새 메모');
  });

  it('uses only the placeholder names the page fills', () => {
    const names = new Set(messageKeys.flatMap(placeholders));
    expect([...names].sort()).toEqual(['accountLimit', 'count', 'fileLimit', 'name', 'percent', 'version']);
  });
});

// A translated table that still shows the English text is a gap, unless the word is the same in
// that language. The few such words are listed here, so a new one has to be looked at.
const sameAsEnglish: Partial<Record<LanguageCode, string[]>> = {
  de: ['Link'],
  fr: ['Notes', 'Menu', 'Note', 'Volume', 'Photo'],
  id: ['Menu', 'Email', 'Volume', 'File'],
  it: ['Menu', 'Volume', 'File'],
  nl: ['Menu', 'Offline', 'Week', 'Volume', 'Checklist', 'Link'],
  pl: ['Menu', 'Offline', 'Link'],
  'pt-BR': ['Menu', 'Volume', 'Link'],
};

// Latin letters in a table written in another script are only the names and abbreviations that
// stay as they are.
const keptTerms = new Set(['Mirabont', 'Halvoreth', 'Google', 'Apple', 'PDF', 'MiB', 'URL', 'AI', 'PC']);
const keptNames = ['Mirabont', 'Halvoreth', 'Google', 'Apple', 'PDF', 'MiB'];
const otherScripts: LanguageCode[] = ['ko', 'ja', 'zh-Hans', 'zh-Hant', 'ar', 'hi', 'ru', 'uk', 'th'];

describe('the translations', () => {
  const translated = languageNames.map((entry) => entry.code).filter((code) => code !== 'en');

  it.each(translated)('%s leaves no English text in place', (code) => {
    const same = messageKeys.filter((key) => tables[code][key] === key);
    expect(same).toEqual(sameAsEnglish[code] ?? []);
  });

  it.each(otherScripts)('%s uses Latin letters only for kept names', (code) => {
    const stray = messageKeys.flatMap((key) =>
      (tables[code][key].replace(/\{[A-Za-z][A-Za-z0-9_]*\}/g, '').match(/[A-Za-z]+/g) ?? [])
        .filter((word) => !keptTerms.has(word))
        .map((word) => `${word} in ${key}`),
    );
    expect(stray).toEqual([]);
  });

  it.each(translated)('%s keeps the names that are never translated', (code) => {
    const lost = messageKeys.filter((key) =>
      keptNames.some((name) => key.includes(name) && !tables[code][key].includes(name)),
    );
    expect(lost).toEqual([]);
  });

  it('gives each language its own texts', () => {
    // A table pasted from another language would share most of its values with it. The two
    // Spanish tables share most of their wording by nature and differ in regional usage.
    const shared = (a: LanguageCode, b: LanguageCode) =>
      messageKeys.filter((key) => tables[a][key] === tables[b][key]).length;
    for (const a of translated)
      for (const b of translated) {
        if (a >= b || (a === 'es' && b === 'es-419')) continue;
        expect([a, b, shared(a, b) < messageKeys.length / 2]).toEqual([a, b, true]);
      }
    expect(messageKeys.length - shared('es', 'es-419')).toBeGreaterThan(40);
  });
});
