import { beforeAll, describe, expect, it, vi } from 'vitest';
import { interpolate, translate, translator } from '../../src/i18n';
import { loadTables } from './loaded-tables';

describe('interpolate', () => {
  const cases: [string, Record<string, unknown> | undefined, string][] = [
    ['Restored. {count} new items.', { count: 3 }, 'Restored. 3 new items.'],
    ['Restored. {count} new items.', undefined, 'Restored. {count} new items.'],
    ['Restored. {count} new items.', { other: 1 }, 'Restored. {count} new items.'],
    ['{name} · Uploading {percent}%', { name: 'a.png', percent: 40 }, 'a.png · Uploading 40%'],
    ['{count}/{count}', { count: 0 }, '0/0'],
    // Values go in as they are: no escaping, no number formatting, no replacement patterns.
    ['{name}', { name: '<b>$&$1</b>' }, '<b>$&$1</b>'],
    ['{count}', { count: 1234.5 }, '1234.5'],
    ['{name}', { name: null }, 'null'],
    // Only own properties fill, and only well-formed names are placeholders.
    ['{toString} {constructor}', {}, '{toString} {constructor}'],
    ['{1x} { count } {count', { count: 2, '1x': 'y' }, '{1x} { count } {count'],
    ['{a_1}', { a_1: 'ok' }, 'ok'],
  ];
  it.each(cases)('%j with %j', (text, params, expected) => {
    expect(params === undefined ? interpolate(text) : interpolate(text, params)).toBe(expected);
  });

  it('inserts a value only once even if it looks like a placeholder', () => {
    expect(interpolate('{name} {count}', { name: '{count}', count: 5 })).toBe('{count} 5');
  });
});

describe('translate', () => {
  beforeAll(() => loadTables(['ko', 'de']));

  it('looks the key up in the language and fills it', () => {
    expect(translate('ko', 'Restored. {count} new items.', { count: 2 })).toBe('복원했습니다. 새 항목 2개.');
  });

  it('falls back to the English key for an unknown language or key', () => {
    expect(translate('xx', 'Tasks left · {count}', { count: 4 })).toBe('Tasks left · 4');
    expect(translate('ko', 'Not a message {name}', { name: 'x' })).toBe('Not a message x');
    expect(translate('ko', 'toString')).toBe('toString');
    expect(translate('__proto__', 'Done')).toBe('Done');
  });

  it('binds a language for a screen', () => {
    const t = translator('de');
    expect([t('Events today · {count}', { count: 2 }), t('Done'), t('unknown')]).toEqual([
      'Termine heute · 2',
      'Erledigt',
      'unknown',
    ]);
  });

  it('finds only tables already fetched, English always there', async () => {
    vi.resetModules();
    const fresh = await import('../../src/i18n');
    expect([fresh.messageTables.loaded('ja'), fresh.translate('ja', 'Done'), fresh.translate('en', 'Done')]).toEqual([
      null,
      'Done',
      'Done',
    ]);
    const table = await fresh.messageTables.load('ja');
    expect([fresh.messageTables.loaded('ja'), fresh.translate('ja', 'Done')]).toEqual([table, table.Done]);
    expect(table.Done).not.toBe('Done');
    // Other languages stay unfetched, and names that are no language find nothing.
    expect(['ko', 'constructor', '__proto__'].map((code) => fresh.messageTables.loaded(code))).toEqual([null, null, null]);
  });
});
