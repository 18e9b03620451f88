import { unzipSync, zipSync, type UnzipFileInfo } from 'fflate';
import { describe, expect, it } from 'vitest';
import { fromBase64, toBase64 } from '../../src/codecs/base64';
import {
  buildNotePackage, entryFilter, readNotePackage, readNotePackageBytes, type AttachmentReader,
} from '../../src/backup/note-package';
import { stageImportedNote } from '../../src/backup/note-import';
import { attachmentInventory, emptyWorkspace, type Note } from '../../src/model';
import { task } from '../model/fixtures';
import { FILE, PHOTO, plainNote, richNote } from './fixtures';

const encoder = new TextEncoder();
const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 1, 2, 3]);
const PDF = encoder.encode('%PDF-1.4 plan');

const reader: AttachmentReader = (id) =>
  id === PHOTO ? { name: 'beach.png', data: toBase64(PNG) } : { name: 'plan.pdf', data: toBase64(PDF) };

const manifestOf = (note: unknown, assets: unknown) => ({ format: 'mirnote', version: 1, note, assets });
const bothAssets = [
  { id: PHOTO, image: true, name: 'beach.png' },
  { id: FILE, image: false, name: 'plan.pdf' },
];

function zipOf(entries: Record<string, Uint8Array | string | object>, level: 0 | 9 = 0): Uint8Array {
  const bytes = Object.fromEntries(
    Object.entries(entries).map(([name, value]) => [
      name,
      value instanceof Uint8Array ? value : encoder.encode(typeof value === 'string' ? value : JSON.stringify(value)),
    ]),
  );
  return zipSync(bytes, { level });
}

// Rewrites an entry name (same length) in the local and the central headers.
function renameEntry(archive: Uint8Array, from: string, to: string): Uint8Array {
  const out = archive.slice();
  const a = encoder.encode(from);
  const b = encoder.encode(to);
  for (let i = 0; i + a.length <= out.length; i++) {
    if (a.every((byte, j) => out[i + j] === byte)) out.set(b, i);
  }
  return out;
}

// Rewrites the uncompressed size that the local and the central header declare for an entry.
function declareSize(archive: Uint8Array, name: string, size: number): Uint8Array {
  const out = archive.slice();
  const view = new DataView(out.buffer);
  const wanted = encoder.encode(name);
  const named = (at: number, length: number) => length === wanted.length && wanted.every((byte, j) => out[at + j] === byte);
  for (let i = 0; i + 46 <= out.length; i++) {
    const signature = view.getUint32(i, true);
    if (signature === 0x04034b50 && named(i + 30, view.getUint16(i + 26, true))) view.setUint32(i + 22, size, true);
    if (signature === 0x02014b50 && named(i + 46, view.getUint16(i + 28, true))) view.setUint32(i + 24, size, true);
  }
  return out;
}

const refusedWith = (archive: Uint8Array) => {
  try {
    readNotePackageBytes(archive);
  } catch (error) {
    return error;
  }
  return 'accepted';
};

describe('buildNotePackage', () => {
  it('stores every attachment in inventory order and the compact manifest last', async () => {
    const note = richNote('sun', { file: FILE, photo: PHOTO });
    const archive = await buildNotePackage(note, reader);
    const seen: UnzipFileInfo[] = [];
    const entries = unzipSync(archive, { filter: (entry) => (seen.push(entry), true) });
    expect(seen.map((entry) => [entry.name, entry.compression])).toEqual([
      ['files/' + PHOTO, 0],
      ['files/' + FILE, 0],
      ['manifest.json', 0],
    ]);
    const text = new TextDecoder().decode(entries['manifest.json']);
    expect(text).toBe(JSON.stringify(manifestOf(note, bothAssets)));
    expect(entries['files/' + PHOTO]).toEqual(PNG);
  });

  it('holds only the manifest for a note without a document', async () => {
    const archive = await buildNotePackage(plainNote(), () => {
      throw new Error('no attachment to read');
    });
    expect(Object.keys(unzipSync(archive))).toEqual(['manifest.json']);
  });
});

describe('a package the program writes reads back', () => {
  // A document allows any attachment name; the manifest allows no path, control character or
  // blank name, and at most 180 characters.
  it.each<[string, string, string]>([
    ['a forward slash', 'trips/beach.png', 'trips_beach.png'],
    ['a back slash', 'C:\\plans\\plan.pdf', 'C:_plans_plan.pdf'],
    ['only slashes', '/\\/', '___'],
    ['control characters', 'tab\there\u007f.txt', 'tabhere.txt'],
    ['a blank name', ' \n ', 'file'],
    ['a long name', 'x'.repeat(200), 'x'.repeat(180)],
    ['a long name of surrogate pairs', '😀'.repeat(100), '😀'.repeat(90)],
    ['an ordinary name', 'plan.pdf', 'plan.pdf'],
  ])('with an attachment named with %s', async (_, name, kept) => {
    const note = richNote('sun', { file: FILE });
    const archive = await buildNotePackage(note, () => ({ name, data: toBase64(PDF) }));
    const read = readNotePackageBytes(archive);
    expect(read.files.map((file) => [file.name, fromBase64(file.data)])).toEqual([[kept, PDF]]);
    expect(read.note.document).toEqual(JSON.parse(JSON.stringify(note.document).replaceAll(FILE, read.files[0]!.id)));
  });
});

describe('readNotePackageBytes', () => {
  it('reads a built package back under new attachment ids, twice without sharing any', async () => {
    const note = richNote('sun', { file: FILE, photo: PHOTO });
    const archive = await buildNotePackage(note, reader);
    const first = readNotePackageBytes(archive);
    const second = readNotePackageBytes(archive);
    expect(first.files.map((file) => [file.name, file.image, fromBase64(file.data)])).toEqual([
      ['beach.png', true, PNG],
      ['plan.pdf', false, PDF],
    ]);
    expect(attachmentInventory(first.note.document!).map((entry) => entry.id)).toEqual(first.files.map((file) => file.id));
    expect(first.note).toMatchObject({ title: note.title, body: note.body, createdAt: note.createdAt, manualOrder: 3 });
    const ids = [...first.files, ...second.files].map((file) => file.id);
    expect(new Set([...ids, PHOTO, FILE]).size).toBe(6);

    const workspace = emptyWorkspace();
    const a = stageImportedNote(workspace, first);
    const b = stageImportedNote(workspace, second);
    expect(a).not.toBe(b);
    expect(Object.keys(workspace.assets!)).toEqual(ids);
    expect(workspace.plans[a]!.value).toEqual(first.note);
  });

  it('accepts deflated entries', () => {
    const archive = zipOf({ ['files/' + PHOTO]: PNG, 'manifest.json': manifestOf(richNote('sun'), [bothAssets[0]]) }, 9);
    expect(readNotePackageBytes(archive).files).toHaveLength(1);
  });

  // The zip reader inflates into a buffer of the declared size: a longer content would be cut
  // short and imported as if it were whole.
  describe('a deflated entry whose declared size is not its content', () => {
    const content = encoder.encode('%PDF-1.4 '.repeat(40));
    const archive = zipOf({ ['files/' + PHOTO]: content, 'manifest.json': manifestOf(richNote('sun'), [bothAssets[0]]) }, 9);
    it.each<[string, number]>([
      ['declared one byte short', content.length - 1],
      ['declared half', content.length / 2],
      ['declared one byte long', content.length + 1],
    ])('%s is refused', (_, size) => {
      expect(String(refusedWith(declareSize(archive, 'files/' + PHOTO, size)))).toBe('Error: invalid_backup');
    });
    it('a truthful one is read whole', () => {
      const [file] = readNotePackageBytes(declareSize(archive, 'files/' + PHOTO, content.length)).files;
      expect(fromBase64(file!.data)).toEqual(content);
    });
    it('a manifest declared short is refused too', () => {
      const manifest = JSON.stringify(manifestOf(plainNote(), []));
      const short = declareSize(zipOf({ 'manifest.json': manifest }, 9), 'manifest.json', manifest.length - 5);
      expect(String(refusedWith(short))).toBe('Error: invalid_backup');
    });
  });

  const note = richNote('sun', { photo: PHOTO, file: FILE });
  const files = { ['files/' + PHOTO]: PNG, ['files/' + FILE]: PDF };
  it.each<[string, Uint8Array]>([
    ['an empty file', new Uint8Array(0)],
    ['a second manifest entry', renameEntry(zipOf({ 'manifest.json': manifestOf(plainNote(), []), 'manifest.jsoX': '{}' }), 'manifest.jsoX', 'manifest.json')],
    ['an entry outside files/', zipOf({ 'notes/a': PNG, 'manifest.json': manifestOf(plainNote(), []) })],
    ['a file entry not named by an attachment id', zipOf({ 'files/../../x': PNG, 'manifest.json': manifestOf(plainNote(), []) })],
    ['a file entry of 8388609 bytes (deflated small)', zipOf({ ['files/' + PHOTO]: new Uint8Array(8388609), 'manifest.json': manifestOf(richNote('sun'), [bothAssets[0]]) }, 9)],
    ['a manifest over 1 MiB', zipOf({ 'manifest.json': ' '.repeat(1048577) }, 9)],
    ['an asset name holding "/"', zipOf({ ...files, 'manifest.json': manifestOf(note, [bothAssets[0], { ...bothAssets[1], name: 'a/plan.pdf' }]) })],
    ['an asset more than the document refers to', zipOf({ ['files/' + PHOTO]: PNG, 'manifest.json': manifestOf(richNote('sun'), bothAssets) })],
    ['a missing file entry', zipOf({ ['files/' + PHOTO]: PNG, 'manifest.json': manifestOf(note, bothAssets) })],
    ['an empty file entry', zipOf({ ['files/' + PHOTO]: new Uint8Array(0), 'manifest.json': manifestOf(richNote('sun'), [bothAssets[0]]) })],
    ['an asset whose image flag differs', zipOf({ ['files/' + PHOTO]: PNG, 'manifest.json': manifestOf(richNote('sun'), [{ ...bothAssets[0], image: false }]) })],
    ['another format', zipOf({ 'manifest.json': { ...manifestOf(plainNote(), []), format: 'mirabont' } })],
    ['version 2', zipOf({ 'manifest.json': { ...manifestOf(plainNote(), []), version: 2 } })],
    ['assets that are no list', zipOf({ 'manifest.json': manifestOf(plainNote(), {}) })],
    ['a task instead of a note', zipOf({ 'manifest.json': manifestOf(task(), []) })],
  ])('refuses %s with invalid_backup', (_, archive) => {
    expect(String(refusedWith(archive))).toBe('Error: invalid_backup');
  });

  it('reports a missing or unreadable manifest as a JSON syntax error', () => {
    expect(refusedWith(zipOf({}))).toBeInstanceOf(SyntaxError);
    expect(refusedWith(zipOf({ 'manifest.json': '{"format":' }))).toBeInstanceOf(SyntaxError);
    expect(refusedWith(zipOf({ 'manifest.json': new Uint8Array([0x22, 0xff, 0x22]) }))).toBeInstanceOf(SyntaxError);
  });

  it('lets the zip reader refuse what is no zip archive or uses another compression method', () => {
    const notZip = refusedWith(encoder.encode('PK\u0003\u0004 but nothing more'));
    expect(notZip).toBeInstanceOf(Error);
    expect(String(notZip)).not.toContain('invalid_backup');
    const stored = zipOf({ 'manifest.json': manifestOf(plainNote(), []) });
    const lzma = stored.slice();
    for (let i = 0; i + 4 <= lzma.length; i++) {
      const signature = lzma[i] === 0x50 && lzma[i + 1] === 0x4b;
      if (signature && lzma[i + 2] === 3 && lzma[i + 3] === 4) lzma[i + 8] = 14;
      if (signature && lzma[i + 2] === 1 && lzma[i + 3] === 2) lzma[i + 10] = 14;
    }
    expect(String(refusedWith(lzma))).toContain('compression');
  });

  it('refuses a file over 64 MiB before reading it', async () => {
    const file = { size: 67108865, arrayBuffer: () => Promise.reject(new Error('read')) };
    await expect(readNotePackage(file)).rejects.toThrow('invalid_backup');
  });
});

describe('entryFilter', () => {
  const entry = (name: string, originalSize = 10, size = originalSize, compression = 0) =>
    ({ name, originalSize, size, compression }) as UnzipFileInfo;
  const id = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
  const run = (entries: UnzipFileInfo[]) => {
    const filter = entryFilter();
    return entries.findIndex((info) => {
      try {
        return !filter(info);
      } catch {
        return true;
      }
    });
  };

  it.each<[string, UnzipFileInfo[], number]>([
    ['21 entries', [...Array.from({ length: 20 }, (_, n) => entry('files/' + id(n))), entry('manifest.json')], -1],
    ['a 22nd entry', [...Array.from({ length: 21 }, (_, n) => entry('files/' + id(n))), entry('manifest.json')], 21],
    ['a name seen before', [entry('files/' + id(1)), entry('files/' + id(1))], 1],
    ['an id in capitals', [entry('files/AAAAAAAA-AAAA-4AAA-8AAA-AAAAAAAAAAAA')], 0],
    ['a directory entry', [entry('files/')], 0],
    ['a file of exactly 8 MiB', [entry('files/' + id(1), 8388608)], -1],
    ['a file over 8 MiB', [entry('files/' + id(1), 8388609, 100, 8)], 0],
    ['a manifest of exactly 1 MiB', [entry('manifest.json', 1048576)], -1],
    ['a manifest over 1 MiB', [entry('manifest.json', 1048577)], 0],
    ['a total over 64 MiB', [...Array.from({ length: 8 }, (_, n) => entry('files/' + id(n), 8388608)), entry('manifest.json', 1)], 8],
    ['a stored entry longer than declared', [entry('files/' + id(1), 10, 9000000, 0)], 0],
  ])('%s', (_, entries, refusedAt) => {
    expect(run(entries)).toBe(refusedAt);
  });
});

describe('a note package without attachments', () => {
  it('keeps the plain note', () => {
    const plain: Note = plainNote({ manualOrder: 7 });
    const pack = readNotePackageBytes(zipOf({ 'manifest.json': manifestOf(plain, []) }));
    expect(pack).toEqual({ note: plain, files: [] });
  });
});
