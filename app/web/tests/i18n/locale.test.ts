import { describe, expect, it } from 'vitest';
import { normalizeLocale, resolveLocale } from '../../src/i18n';

describe('normalizeLocale', () => {
  const cases: [string, string | undefined][] = [
    ['zh-TW', 'zh-Hant'],
    ['zh-HK', 'zh-Hant'],
    ['zh-Hant-CN', 'zh-Hant'],
    ['zh_TW', 'zh-Hant'],
    ['zh-CN', 'zh-Hans'],
    ['zh-SG', 'zh-Hans'],
    ['zh', 'zh-Hans'],
    ['pt-PT', 'pt-BR'],
    ['pt', 'pt-BR'],
    ['es-MX', 'es-419'],
    ['es-419', 'es-419'],
    ['es-US', 'es-419'],
    ['es-ES', 'es'],
    ['es-GQ', 'es'],
    ['es', 'es'],
    ['fr_CA', 'fr'],
    ['EN-gb', 'en'],
    ['de-AT', 'de'],
    ['ar-EG', 'ar'],
    ['uk-UA', 'uk'],
    ['id', 'id'],
    ['sv-SE', undefined],
    ['system', undefined],
    ['', undefined],
    ['not a tag', undefined],
    ['en--US', undefined],
    // POSIX locale names, as the window reports them when LANG holds one.
    ['de-DE@euro', 'de'],
    ['de_DE.UTF-8', 'de'],
    ['ca_ES.UTF-8@valencia', undefined],
    ['sr-RS@latin', undefined],
    ['C', undefined],
    ['C.UTF-8', undefined],
    ['POSIX', undefined],
    ['@euro', undefined],
  ];
  it.each(cases)('%j gives %j', (tag, code) => {
    expect(normalizeLocale(tag)).toBe(code);
  });
});

describe('resolveLocale', () => {
  const cases: [string, string[], string][] = [
    // Following the device: the first device language that maps to a code wins.
    ['system', ['zh-TW'], 'zh-Hant'],
    ['system', ['zh-CN'], 'zh-Hans'],
    ['system', ['pt-PT'], 'pt-BR'],
    ['system', ['es-MX'], 'es-419'],
    ['system', ['es-ES'], 'es'],
    ['system', ['es'], 'es'],
    ['system', ['sv-SE', 'de-AT'], 'de'],
    ['system', ['sv-SE'], 'en'],
    ['system', ['%%', 'ja-JP'], 'ja'],
    ['system', ['C'], 'en'],
    ['system', ['fr-FR@euro'], 'fr'],
    ['', ['ko-KR', 'en-US'], 'ko'],
    ['', [], 'en'],
    ['system', [], 'en'],
    // A chosen language ignores the device.
    ['fr_CA', ['de-DE'], 'fr'],
    ['ar', ['en-US'], 'ar'],
    ['es-419', [], 'es-419'],
    ['sv', ['de-DE'], 'en'],
    ['klingon!', [], 'en'],
  ];
  it.each(cases)('choice %j on device %j gives %j', (choice, device, code) => {
    expect(resolveLocale(choice, device)).toBe(code);
  });

  it('treats a missing device list as empty', () => {
    expect(resolveLocale('system')).toBe('en');
  });
});
