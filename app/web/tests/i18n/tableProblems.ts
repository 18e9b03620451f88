// Finds what is wrong with a message table compared with the key list: a missing, extra or
// misplaced key, a value that is empty or not text, a placeholder lost, added or renamed, a
// stray brace, or a trailing blank dropped (the page appends a count after it).
const placeholder = /\{([A-Za-z][A-Za-z0-9_]*)\}/g;

export function placeholders(text: string): string[] {
  return [...text.matchAll(placeholder)].map((match) => match[1]).sort();
}

export function tableProblems(keys: readonly string[], table: Readonly<Record<string, unknown>>): string[] {
  const problems: string[] = [];
  const names = Object.keys(table);
  const known = new Set(keys);
  for (const key of keys) if (!Object.prototype.hasOwnProperty.call(table, key)) problems.push(`missing: ${key}`);
  for (const name of names) if (!known.has(name)) problems.push(`unknown: ${name}`);
  const shared = names.filter((name) => known.has(name));
  const expected = keys.filter((key) => Object.prototype.hasOwnProperty.call(table, key));
  const misplaced = shared.findIndex((name, index) => name !== expected[index]);
  if (misplaced >= 0) problems.push(`order: ${shared[misplaced]} where ${expected[misplaced]} belongs`);
  for (const key of shared) {
    const value = table[key];
    if (typeof value !== 'string' || value.trim() === '') {
      problems.push(`empty: ${key}`);
      continue;
    }
    if (placeholders(value).join() !== placeholders(key).join()) problems.push(`placeholders: ${key}`);
    if (/[{}]/.test(value.replace(placeholder, ''))) problems.push(`brace: ${key}`);
    if (key.endsWith(' ') && !value.endsWith(' ')) problems.push(`trailing blank: ${key}`);
  }
  return problems;
}
