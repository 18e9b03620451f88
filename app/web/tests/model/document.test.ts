import { describe, expect, it } from 'vitest';
import { attachmentInventory, documentToText, isAllowedLink, validateDocument, type RichDocument } from '../../src/model';

const text = (value: string, marks?: unknown[]) => (marks ? { type: 'text', text: value, marks } : { type: 'text', text: value });
const p = (...content: unknown[]) => ({ type: 'paragraph', content });
const doc = (...content: unknown[]) => ({ version: 1, doc: { type: 'doc', content } });
const asset = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
const image = (n: number) => ({ type: 'image', attrs: { assetId: asset(n), name: `photo ${n}.png` } });
const item = (...content: unknown[]) => ({ type: 'listItem', content });

describe('validateDocument', () => {
  it('rebuilds nodes with members in a fixed order and drops what it does not keep', () => {
    const input = {
      doc: {
        content: [
          { content: [item(p(text('one')))], attrs: { type: null, start: 3 }, type: 'orderedList' },
          { attrs: { language: 'js' }, type: 'codeBlock', content: [text('x = 1')] },
          p({ marks: [{ attrs: { href: 'https://example.test/a', target: '_blank', rel: 'noopener' }, type: 'link' }], text: 'link', type: 'text' }),
          p(text('plain', [])),
          { type: 'heading', attrs: { level: 2 }, content: [] },
        ],
        type: 'doc',
      },
      version: 1,
    };
    expect(JSON.stringify(validateDocument(input))).toBe(
      JSON.stringify(
        doc(
          { type: 'orderedList', attrs: { start: 3 }, content: [item(p(text('one')))] },
          { type: 'codeBlock', content: [text('x = 1')] },
          p({ type: 'text', text: 'link', marks: [{ type: 'link', attrs: { href: 'https://example.test/a' } }] }),
          p(text('plain')),
          { type: 'heading', attrs: { level: 2 } },
        ),
      ),
    );
  });

  it('gives an ordered list its default start', () => {
    const list = { type: 'orderedList', content: [item(p())] };
    expect(validateDocument(doc(list)).doc.content![0]!.attrs).toEqual({ start: 1 });
  });

  it('counts one attachment id used twice once', () => {
    const images = Array.from({ length: 20 }, (_, n) => image(n));
    expect(() => validateDocument(doc(...images, image(0)))).not.toThrow();
    expect(() => validateDocument(doc(...images, image(20)))).toThrow('invalid_document');
  });

  const nest = (depth: number): unknown => (depth === 0 ? p(text('deep')) : { type: 'blockquote', content: [nest(depth - 1)] });

  it('allows nesting to depth 32 and no deeper', () => {
    expect(() => validateDocument(doc(nest(30)))).not.toThrow(); // its text node sits at depth 32
    expect(() => validateDocument(doc(nest(31)))).toThrow('invalid_document');
  });

  it.each<[string, unknown]>([
    ['a paragraph with an empty text node', doc(p(text('')))],
    ['a heading of level 4', doc({ type: 'heading', attrs: { level: 4 } })],
    ['a heading without a level', doc({ type: 'heading' })],
    ['an ordered list starting at 0', doc({ type: 'orderedList', attrs: { start: 0 }, content: [item(p())] })],
    ['a list item whose first child is a heading', doc({ type: 'bulletList', content: [item({ type: 'heading', attrs: { level: 1 } })] })],
    ['a list item without children', doc({ type: 'bulletList', content: [item()] })],
    ['an empty bullet list', doc({ type: 'bulletList', content: [] })],
    ['a code block with a bold text node', doc({ type: 'codeBlock', content: [text('x', [{ type: 'bold' }])] })],
    ['a task item without checked', doc({ type: 'taskList', content: [{ type: 'taskItem', content: [p()] }] })],
    ['an empty document', doc()],
    ['version 2', { version: 2, doc: { type: 'doc', content: [p()] } }],
    ['an extra top-level key', { ...doc(p()), extra: 1 }],
    ['an extra node key', doc({ ...p(), id: 1 })],
    ['an unknown node type', doc({ type: 'table' })],
    ['an inline node at block level', doc(text('loose'))],
    ['a block inside a paragraph', doc(p(p()))],
    ['text on a paragraph', doc({ type: 'paragraph', text: 'x' })],
    ['attributes on a paragraph', doc({ type: 'paragraph', attrs: { align: 'left' } })],
    ['marks on a paragraph', doc({ type: 'paragraph', marks: [] })],
    ['a mark used twice', doc(p(text('x', [{ type: 'bold' }, { type: 'bold' }])))],
    ['seven marks', doc(p(text('x', ['bold', 'italic', 'strike', 'underline', 'code', 'link', 'bold'].map((type) => ({ type })))))],
    ['an unknown mark', doc(p(text('x', [{ type: 'highlight' }])))],
    ['a bold mark with attributes', doc(p(text('x', [{ type: 'bold', attrs: { weight: 7 } }])))],
    ['a link with an unknown attribute', doc(p(text('x', [{ type: 'link', attrs: { href: 'https://a.test', onclick: 'x' } }])))],
    ['a javascript link', doc(p(text('x', [{ type: 'link', attrs: { href: 'javascript:alert(1)' } }])))],
    ['an image with a bad asset id', doc({ type: 'image', attrs: { assetId: 'photo', name: 'a.png' } })],
    ['an attachment with a control character in its name', doc({ type: 'fileAttachment', attrs: { assetId: asset(1), name: 'a\u0007.pdf' } })],
    ['an attachment with a 181-character name', doc({ type: 'fileAttachment', attrs: { assetId: asset(1), name: 'x'.repeat(181) } })],
    ['more than 20000 nodes', doc(p(...Array.from({ length: 20000 }, () => ({ type: 'hardBreak' }))))],
    ['content that is not a list', doc({ type: 'paragraph', content: {} })],
    ['attrs that are a list', doc({ type: 'paragraph', attrs: [] })],
  ])('refuses %s', (_name, value) => {
    expect(() => validateDocument(value)).toThrow('invalid_document');
  });
});

describe('documentToText', () => {
  it.each<[string, unknown, string]>([
    ['a bullet list of two items', doc({ type: 'bulletList', content: [item(p(text('one'))), item(p(text('two')))] }), 'one\ntwo'],
    ['an attachment between paragraphs', doc(p(text('before')), image(1), p(text('after'))), 'before\nphoto 1.png\nafter'],
    ['marked runs and a hard break', doc(p(text('a'), text('b', [{ type: 'bold' }]), { type: 'hardBreak' }, text('c'))), 'ab\nc'],
    ['empty paragraphs and a rule', doc(p(), { type: 'horizontalRule' }, p()), '\n\n'],
  ])('%s', (_name, value, expected) => {
    expect(documentToText(validateDocument(value))).toBe(expected);
  });
});

describe('isAllowedLink', () => {
  it.each<[string, unknown, boolean]>([
    ['an https address', 'https://example.test/path?q=1', true],
    ['a scheme in capitals', 'HTTP://EXAMPLE.TEST', true],
    ['another scheme', 'ftp://example.test', false],
    ['a mail address', 'mailto:someone@example.test', false],
    ['a space', 'https://exa mple.test', false],
    ['a user name and password', 'https://user:secret@example.test', false],
    ['a user name', 'https://user@example.test', false],
    ['no host', 'https://', false],
    ['2048 characters', `https://example.test/${'a'.repeat(2027)}`, true],
    ['2049 characters', `https://example.test/${'a'.repeat(2028)}`, false],
    ['a control character', 'https://example.test/\u0000', false],
    ['a number', 42, false],
  ])('%s → %s', (_name, value, expected) => {
    expect(isAllowedLink(value)).toBe(expected);
  });
});

describe('attachmentInventory', () => {
  it('lists each attachment once, depth first, a photo when any of its nodes is an image', () => {
    const file = (n: number) => ({ type: 'fileAttachment', attrs: { assetId: asset(n), name: `file ${n}` } });
    const document = doc(
      { type: 'blockquote', content: [file(2), image(1)] },
      image(3),
      file(1),
      { type: 'bulletList', content: [item(p(text('x')), file(2))] },
    ) as RichDocument;
    expect(attachmentInventory(document)).toEqual([
      { id: asset(2), image: false },
      { id: asset(1), image: true },
      { id: asset(3), image: true },
    ]);
  });
});
