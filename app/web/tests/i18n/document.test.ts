import { describe, expect, expectTypeOf, it } from 'vitest';
import {
  applyDocumentLanguage,
  formattedFieldDirection,
  languageNames,
  resolveLocale,
  watchDeviceLanguages,
  type LanguageDocument,
  type LanguageWindow,
} from '../../src/i18n';

function fakeDocument() {
  return { documentElement: { lang: '', dir: '' } };
}

function fakeWindow(languages: string[]) {
  return Object.assign(new EventTarget(), { navigator: { languages } });
}

describe('document language and direction', () => {
  it('the real document and window fit', () => {
    expectTypeOf<Document>().toMatchTypeOf<LanguageDocument>();
    expectTypeOf<Window>().toMatchTypeOf<LanguageWindow>();
  });

  it('turns right to left for Arabic and back for the next language', () => {
    const doc = fakeDocument();
    applyDocumentLanguage(doc, 'ar');
    expect(doc.documentElement).toEqual({ lang: 'ar', dir: 'rtl' });
    applyDocumentLanguage(doc, 'zh-Hant');
    expect(doc.documentElement).toEqual({ lang: 'zh-Hant', dir: 'ltr' });
  });

  it('is left to right for every language but Arabic', () => {
    const doc = fakeDocument();
    for (const { code } of languageNames) {
      applyDocumentLanguage(doc, code);
      expect([code, doc.documentElement.dir]).toEqual([code, code === 'ar' ? 'rtl' : 'ltr']);
    }
  });
});

describe('following the device languages', () => {
  it('reports the fresh list on every change until stopped', () => {
    const win = fakeWindow(['de-DE']);
    const seen: (readonly string[])[] = [];
    const stop = watchDeviceLanguages(win, (languages) => seen.push(languages));
    win.navigator.languages = ['ar-SA', 'en-US'];
    win.dispatchEvent(new Event('languagechange'));
    stop();
    win.navigator.languages = ['ja-JP'];
    win.dispatchEvent(new Event('languagechange'));
    expect(seen).toEqual([['ar-SA', 'en-US']]);
  });

  it('switches a "system" choice at once and leaves a fixed choice alone', () => {
    const win = fakeWindow(['de-DE']);
    const doc = fakeDocument();
    const follow = (choice: string) => watchDeviceLanguages(win, (languages) =>
      applyDocumentLanguage(doc, resolveLocale(choice, languages)));
    const stopFixed = follow('fr');
    win.navigator.languages = ['ar'];
    win.dispatchEvent(new Event('languagechange'));
    expect(doc.documentElement).toEqual({ lang: 'fr', dir: 'ltr' });
    stopFixed();
    const stopSystem = follow('system');
    win.dispatchEvent(new Event('languagechange'));
    expect(doc.documentElement).toEqual({ lang: 'ar', dir: 'rtl' });
    stopSystem();
  });
});

describe('the direction of date and time fields', () => {
  // The locale as the window reports it (WebKitGTK passes a POSIX locale's modifier through).
  it.each([
    ['ar-EG', 'rtl'],
    ['ar', 'rtl'],
    ['AR_eg', 'rtl'],
    ['he-IL', 'rtl'],
    ['fa-IR', 'rtl'],
    ['ur-PK@latin', 'rtl'],
    ['en-US', 'ltr'],
    ['de-DE@euro', 'ltr'],
    ['C', 'ltr'],
    ['', 'ltr'],
    [undefined, 'ltr'],
    ['arn-CL', 'ltr'],
  ])('%s reads %s', (locale, direction) => {
    expect(formattedFieldDirection(locale)).toBe(direction);
  });
});
