import { describe, expect, expectTypeOf, it } from 'vitest';
import {
  LANGUAGE_STORAGE_KEY,
  languageChoice,
  menuSelection,
  readStoredChoice,
  resolveLocale,
  settingForChoice,
  storeChoice,
} from '../../src/i18n';

function memoryStorage(): Pick<Storage, 'getItem' | 'setItem'> & { items: Map<string, string> } {
  const items = new Map<string, string>();
  return { items, getItem: (key) => items.get(key) ?? null, setItem: (key, value) => void items.set(key, value) };
}

const failingStorage: Pick<Storage, 'getItem' | 'setItem'> = {
  getItem: () => {
    throw new DOMException('denied', 'SecurityError');
  },
  setItem: () => {
    throw new DOMException('full', 'QuotaExceededError');
  },
};

describe('where the choice comes from', () => {
  const cases: [string | undefined, string | null, string][] = [
    ['de', 'fr', 'de'],
    ['', 'fr', ''], // an empty setting is present and means "system"
    [undefined, 'fr', 'fr'],
    [undefined, 'system', 'system'],
    [undefined, null, 'en'],
  ];
  it.each(cases)('setting %j and stored %j give %j', (setting, stored, choice) => {
    expect(languageChoice(setting, stored)).toBe(choice);
  });

  it('shows English to a fresh profile on a German device until the device language is chosen', () => {
    const device = ['de-DE', 'en-US'];
    expect(resolveLocale(languageChoice(undefined, null), device)).toBe('en');
    expect(resolveLocale(languageChoice(settingForChoice('system'), null), device)).toBe('de');
  });
});

describe('the menu', () => {
  it('stores "" in the setting for the device entry and the code otherwise', () => {
    expect(settingForChoice('system')).toBe('');
    expect(settingForChoice('pt-BR')).toBe('pt-BR');
  });

  const cases: [string, string][] = [
    ['', 'system'],
    ['system', 'system'],
    ['fr_CA', 'fr'],
    ['ko', 'ko'],
  ];
  it.each(cases)('choice %j shows %j', (choice, shown) => {
    expect(menuSelection(choice, resolveLocale(choice, ['en-US']))).toBe(shown);
  });
});

describe('the stored choice', () => {
  it('round-trips under its key', () => {
    const storage = memoryStorage();
    expect(readStoredChoice(storage)).toBeNull();
    storeChoice(storage, 'zh-Hant');
    expect(storage.items.get(LANGUAGE_STORAGE_KEY)).toBe('zh-Hant');
    storeChoice(storage, 'system');
    expect(readStoredChoice(storage)).toBe('system');
  });

  it('reads nothing and writes nothing when storage refuses', () => {
    expect(readStoredChoice(failingStorage)).toBeNull();
    expect(() => storeChoice(failingStorage, 'de')).not.toThrow();
  });

  it('the real local storage fits', () => {
    expectTypeOf<Storage>().toMatchTypeOf<Pick<Storage, 'getItem' | 'setItem'>>();
  });
});
