// The note package: a zip archive of one note, its attachments' bytes under "files/" + id and
// "manifest.json" as the last entry, all stored uncompressed. Reading checks every entry's
// name and declared size before it is extracted, so a foreign or oversized archive is refused
// before its large entries are unpacked, and a deflated entry must inflate to exactly its
// declared size (the zip reader alone would cut a longer one short). Imported attachments always get new ids, so the same
// package imported twice gives two independent notes.
import { inflateSync, unzipSync, zipSync, type UnzipFileInfo, type Zippable } from 'fflate';
import {
  attachmentInventory, fail, isAssetId, newId, validateRecord,
  type DocNode, type Note, type RichDocument, type StagedAsset,
} from '../model';
import { isNonBlank, isObject } from '../model/values';
import { fromBase64, toBase64 } from '../codecs/base64';
import { directoryEntries } from './zip-directory';

export const PACKAGE_FORMAT = 'mirnote';
export const PACKAGE_VERSION = 1;
export const PACKAGE_EXTENSION = '.mirnote';
export const MANIFEST = 'manifest.json';
export const FILES_PREFIX = 'files/';
export const MAX_BUILD_ATTACHMENTS = 66060288;
export const MAX_PACKAGE_FILE = 67108864;
export const MAX_FILE_ENTRIES = 20;
export const MAX_MANIFEST = 1048576;
export const MAX_FILE_ENTRY = 8388608;
export const MAX_UNPACKED = 67108864;
const MAX_NAME = 180;

export interface ManifestAsset {
  id: string;
  image: boolean;
  name: string;
}

export interface NoteManifest {
  format: typeof PACKAGE_FORMAT;
  version: typeof PACKAGE_VERSION;
  note: Note;
  assets: ManifestAsset[];
}

// What the note editor's attachment reader answers for an attachment id.
export type AttachmentReader = (id: string) => Promise<{ name: string; data: string }> | { name: string; data: string };

export interface NotePackage {
  note: Note;
  files: StagedAsset[];
}

export function isPackageName(value: unknown): value is string {
  return isNonBlank(value) && value.length <= MAX_NAME && !/[\u0000-\u001f\u007f/\\]/.test(value);
}

// An attachment's name as the manifest holds it. A document allows any name, but the package
// keeps no path in a name, so a back or forward slash becomes "_"; control characters are
// dropped and a blank name becomes "file", as for a staged file, and the name is cut to its
// first 180 characters without splitting a surrogate pair.
export function packageName(name: string): string {
  let kept = '';
  for (const char of name.replace(/[\u0000-\u001f\u007f]/g, '').replace(/[/\\]/g, '_')) {
    if (kept.length + char.length > MAX_NAME) break;
    kept += char;
  }
  return kept.trim() === '' ? 'file' : kept;
}

export async function buildNotePackage(note: Note, read: AttachmentReader): Promise<Uint8Array> {
  const entries: Zippable = {};
  const assets: ManifestAsset[] = [];
  let total = 0;
  for (const { id, image } of note.document ? attachmentInventory(note.document) : []) {
    const attachment = await read(id);
    const bytes = fromBase64(attachment.data);
    total += bytes.length;
    if (total > MAX_BUILD_ATTACHMENTS) fail('invalid_backup');
    entries[FILES_PREFIX + id] = bytes;
    assets.push({ id, image, name: packageName(attachment.name) });
  }
  const manifest: NoteManifest = { format: PACKAGE_FORMAT, version: PACKAGE_VERSION, note, assets };
  entries[MANIFEST] = new TextEncoder().encode(JSON.stringify(manifest));
  return zipSync(entries, { level: 0 });
}

// The entry check that runs before each entry is extracted, in central-directory order.
export function entryFilter(): (entry: UnzipFileInfo) => boolean {
  const seen = new Set<string>();
  let total = 0;
  return (entry) => {
    const { name, originalSize } = entry;
    if (seen.has(name) || seen.size > MAX_FILE_ENTRIES) fail('invalid_backup');
    const manifest = name === MANIFEST;
    if (!manifest && !(name.startsWith(FILES_PREFIX) && isAssetId(name.slice(FILES_PREFIX.length)))) fail('invalid_backup');
    if (originalSize > (manifest ? MAX_MANIFEST : MAX_FILE_ENTRY)) fail('invalid_backup');
    // A stored entry is extracted by its compressed size: it must be the declared one.
    if (entry.compression === 0 && entry.size !== originalSize) fail('invalid_backup');
    total += originalSize;
    if (total > MAX_UNPACKED) fail('invalid_backup');
    seen.add(name);
    return true;
  };
}

const DEFLATE = 8;

// The checked entries by name. Stored entries and any other method go through the zip reader
// (which raises its own error for an unknown method); deflated ones are inflated here into a
// buffer one byte longer than declared, so that content beyond the declared size shows.
function unzipArchive(bytes: Uint8Array): Record<string, Uint8Array> {
  const check = entryFilter();
  const deflated = new Map<number, string>();
  let index = 0;
  const entries = unzipSync(bytes, {
    filter: (entry) => {
      check(entry);
      const at = index++;
      if (entry.compression !== DEFLATE) return true;
      deflated.set(at, entry.name);
      return false;
    },
  });
  if (deflated.size === 0) return entries;
  const directory = directoryEntries(bytes);
  if (directory.length !== index) fail('invalid_backup');
  for (const [at, name] of deflated) {
    const { compression, start, size, originalSize } = directory[at]!;
    if (compression !== DEFLATE) fail('invalid_backup');
    const out = inflateSync(bytes.subarray(start, start + size), { out: new Uint8Array(originalSize + 1) });
    if (out.length !== originalSize) fail('invalid_backup');
    entries[name] = out;
  }
  return entries;
}

function parseManifest(bytes: Uint8Array | undefined): unknown {
  if (!bytes) throw new SyntaxError('the package has no manifest');
  let text: string;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    throw new SyntaxError('the manifest is not UTF-8 text');
  }
  return JSON.parse(text);
}

function renameAssets(node: DocNode, ids: Map<string, string>): void {
  const assetId = node.attrs?.assetId;
  if (typeof assetId === 'string' && ids.has(assetId)) node.attrs = { ...node.attrs, assetId: ids.get(assetId) };
  node.content?.forEach((child) => renameAssets(child, ids));
}

// Reads the bytes of a package; raises `invalid_backup`, a SyntaxError for a missing or
// unparsable manifest, `invalid_document` from the note's document, or the zip reader's own
// error for an archive it cannot read or an unknown compression method.
export function readNotePackageBytes(bytes: Uint8Array): NotePackage {
  if (bytes.length === 0 || bytes.length > MAX_PACKAGE_FILE) fail('invalid_backup');
  const entries = unzipArchive(bytes);
  const manifest = parseManifest(entries[MANIFEST]);
  if (!isObject(manifest) || manifest.format !== PACKAGE_FORMAT || manifest.version !== PACKAGE_VERSION) fail('invalid_backup');
  if (!Array.isArray(manifest.assets)) fail('invalid_backup');
  const assets = manifest.assets as unknown[];
  const note = validateRecord(newId(), manifest.note).value;
  if (note.kind !== 'note') fail('invalid_backup');
  const inventory = note.document ? attachmentInventory(note.document) : [];
  if (assets.length !== inventory.length || Object.keys(entries).length !== inventory.length + 1) fail('invalid_backup');

  const ids = new Map<string, string>();
  const files = inventory.map(({ id, image }): StagedAsset => {
    const asset = assets.find((candidate) => isObject(candidate) && candidate.id === id && candidate.image === image);
    const data = entries[FILES_PREFIX + id];
    if (!isObject(asset) || !isPackageName(asset.name) || !data || data.length === 0) fail('invalid_backup');
    const fresh = newId();
    ids.set(id, fresh);
    return { id: fresh, name: asset.name, image, data: toBase64(data) };
  });
  if (note.document) renameAssets((note.document as RichDocument).doc, ids);
  return { note, files };
}

export async function readNotePackage(file: Pick<Blob, 'size' | 'arrayBuffer'>): Promise<NotePackage> {
  if (file.size === 0 || file.size > MAX_PACKAGE_FILE) fail('invalid_backup');
  return readNotePackageBytes(new Uint8Array(await file.arrayBuffer()));
}
