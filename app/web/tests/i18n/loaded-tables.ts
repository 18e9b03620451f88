// For tests that translate synchronously: fetches the given languages' tables (every one by
// default) through the page's own loader and answers them by code.
import { messageTables, type LanguageCode, type MessageTable } from '../../src/i18n';

export async function loadTables(
  codes: readonly LanguageCode[] = messageTables.codes,
): Promise<Record<LanguageCode, MessageTable>> {
  const tables = await Promise.all(codes.map(async (code) => [code, await messageTables.load(code)] as const));
  return Object.fromEntries(tables) as Record<LanguageCode, MessageTable>;
}
