import { readdirSync, readFileSync } from 'node:fs';
import { join, posix } from 'node:path';
import { describe, expect, it } from 'vitest';

// No page module imports one that imports it back, type-only imports included: a cycle ties
// the modules on it into one, and evaluation order through it decides what is undefined.

const SOURCE = /\.tsx?$/;
// Every relative specifier: `from '…'` (imports and re-exports), bare `import '…'`, `import('…')`.
const SPECIFIER = /(?:\bfrom\s*|\bimport\s*\(?\s*)['"](\.{1,2}\/[^'"]+)['"]/g;

// Only what is evaluated with the importer: `from '…'` and bare `import '…'`, not `import('…')`.
const STATIC_SPECIFIER = /(?:\bfrom\s*|\bimport\s+)['"](\.{1,2}\/[^'"]+)['"]/g;

function resolve(files: ReadonlyMap<string, string>, from: string, specifier: string): string | null {
  const base = posix.join(posix.dirname(from), specifier.replace(/\?.*$/, ''));
  const candidates = [base, `${base}.ts`, `${base}.tsx`, `${base}/index.ts`, `${base}/index.tsx`];
  return candidates.find((path) => SOURCE.test(path) && files.has(path)) ?? null;
}

function importGraph(files: ReadonlyMap<string, string>, specifier = SPECIFIER): Map<string, string[]> {
  const graph = new Map<string, string[]>();
  for (const [path, text] of files) {
    const targets = [...text.matchAll(specifier)].map((match) => resolve(files, path, match[1]));
    graph.set(path, [...new Set(targets.filter((target): target is string => target !== null))]);
  }
  return graph;
}

// The strongly connected groups of more than one module, or of one that imports itself
// (Tarjan), each sorted, for a message that names them.
function cycles(graph: ReadonlyMap<string, string[]>): string[][] {
  let counter = 0;
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const found: string[][] = [];
  const visit = (node: string) => {
    index.set(node, counter);
    low.set(node, counter);
    counter += 1;
    stack.push(node);
    onStack.add(node);
    for (const next of graph.get(node) ?? []) {
      if (!index.has(next)) {
        visit(next);
        low.set(node, Math.min(low.get(node)!, low.get(next)!));
      } else if (onStack.has(next)) {
        low.set(node, Math.min(low.get(node)!, index.get(next)!));
      }
    }
    if (low.get(node) !== index.get(node)) return;
    const group: string[] = [];
    let member: string;
    do {
      member = stack.pop()!;
      onStack.delete(member);
      group.push(member);
    } while (member !== node);
    if (group.length > 1 || (graph.get(node) ?? []).includes(node)) found.push(group.sort());
  };
  for (const node of graph.keys()) if (!index.has(node)) visit(node);
  return found;
}

function sourceFiles(root: string, folder = '', files = new Map<string, string>()): Map<string, string> {
  for (const entry of readdirSync(join(root, folder), { withFileTypes: true })) {
    const path = folder === '' ? entry.name : `${folder}/${entry.name}`;
    if (entry.isDirectory()) sourceFiles(root, path, files);
    else if (entry.isFile() && SOURCE.test(entry.name)) files.set(path, readFileSync(join(root, path), 'utf8'));
  }
  return files;
}

describe('the import cycle check', () => {
  it.each<[string, Record<string, string>, string[][]]>([
    [
      'a type-only import back',
      {
        'shell/services.ts': "import type { Voice } from '../assistant/useVoice';",
        'assistant/useVoice.ts': "import { useRef } from 'preact/hooks';\nimport type { ShellServices } from '../shell/services';",
      },
      [['assistant/useVoice.ts', 'shell/services.ts']],
    ],
    [
      'a folder index re-exporting, over three modules',
      {
        'notes/index.ts': "export * from './session';",
        'notes/session.ts': "import {\n  a,\n  b,\n} from '../views/Board';",
        'views/Board.tsx': "import { NoteDialog } from '../notes';",
      },
      [['notes/index.ts', 'notes/session.ts', 'views/Board.tsx']],
    ],
    [
      'a dynamic import back, beside a style sheet and an image',
      {
        'main.tsx': "import './theme/theme.css';\nconst smoke = await import('./smoke');",
        'smoke.ts': "import mark from './design/mark.png?inline';\nimport { boot } from './main';",
      },
      [['main.tsx', 'smoke.ts']],
    ],
    ['a module that imports itself', { 'views/dates.ts': "export { addDays } from './dates';" }, [['views/dates.ts']]],
    [
      'a diamond, shared types and a package import: no cycle',
      {
        'views/Board.tsx': "import { WeekView } from './WeekView';\nimport { ListView } from './ListView';",
        'views/WeekView.tsx': "import type { BoardProps } from './board-props';",
        'views/ListView.tsx': "import type { BoardProps } from './board-props';",
        'views/board-props.ts': "import type { ItemRow } from '../model';\nimport { h } from 'preact';",
        'model/index.ts': '',
      },
      [],
    ],
  ])('%s', (_name, files, expected) => {
    expect(cycles(importGraph(new Map(Object.entries(files))))).toEqual(expected);
  });
});

describe('the page sources', () => {
  const files = sourceFiles(join(__dirname, '..', 'src'));
  const graph = importGraph(files);

  it('are read with their imports', () => {
    // A reader that lost the imports would find no cycle in anything.
    expect(graph.get('shell/App.tsx')).toEqual(expect.arrayContaining(['shell/services.ts', 'notes/index.ts', 'views/Board.tsx']));
    expect(graph.get('main.tsx')).toEqual(expect.arrayContaining(['start.tsx', 'theme/scene/pacer.ts']));
    expect(graph.get('start.tsx')).toEqual(expect.arrayContaining(['shell/App.tsx', 'smoke/smoke.ts']));
  });

  it('hold no import cycle', () => {
    expect(cycles(graph)).toEqual([]);
  });

  // What the first frame waits on: the first script and the main component with everything they
  // import. The dialogs, the effect sounds, the smoke driver and every language's table but
  // English are fetched when first needed.
  const tables = [...files.keys()].filter((path) => /^i18n\/tables\/(?!en\.ts$|index\.ts$)/.test(path));
  it('finds the twenty translated tables', () => {
    expect(tables).toHaveLength(20);
  });
  it.each(['notes/NoteDialog.tsx', 'plans/PlansDialog.tsx', 'theme/sound/clips.ts', 'smoke/smoke.ts', ...tables])(
    'leave %s out of the first frame',
    (later) => {
      const staticGraph = importGraph(files, STATIC_SPECIFIER);
      const reached = new Set<string>();
      const walk = (node: string) => {
        if (reached.has(node)) return;
        reached.add(node);
        for (const next of staticGraph.get(node) ?? []) walk(next);
      };
      walk('main.tsx');
      walk('start.tsx');
      expect(['shell/App.tsx', 'theme/sound/player.ts', 'i18n/tables/en.ts'].every((path) => reached.has(path))).toBe(true);
      expect(files.has(later)).toBe(true);
      expect(reached.has(later)).toBe(false);
    },
  );
});
