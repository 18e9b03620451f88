// Where each entry's compressed bytes lie, read from a zip archive's central directory in its
// order, with the sizes it declares. fflate inflates a deflated entry into a buffer of the
// declared size and silently cuts what does not fit, so a package reader that must refuse an
// entry whose content is longer than declared needs the compressed bytes themselves. This is
// read only after fflate accepted the same archive, and any inconsistency counts as a broken
// archive.
import { fail } from '../model/errors';

export interface DirectoryEntry {
  compression: number;
  size: number; // compressed
  originalSize: number;
  start: number; // of the compressed bytes
}

const END = 0x06054b50;
const END64_LOCATOR = 0x07064b50;
const END64 = 0x06064b50;
const CENTRAL = 0x02014b50;
const LOCAL = 0x04034b50;
const WIDE = 0xffffffff;

export function directoryEntries(bytes: Uint8Array): DirectoryEntry[] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const within = (at: number, length: number) => at >= 0 && at + length <= bytes.length;
  const u16 = (at: number) => (within(at, 2) ? view.getUint16(at, true) : fail('invalid_backup'));
  const u32 = (at: number) => (within(at, 4) ? view.getUint32(at, true) : fail('invalid_backup'));
  const u64 = (at: number) => (within(at, 8) ? Number(view.getBigUint64(at, true)) : fail('invalid_backup'));

  let end = bytes.length - 22;
  while (end >= 0 && view.getUint32(end, true) !== END) end -= 1;
  if (end < 0) fail('invalid_backup');
  let count = u16(end + 10);
  let at = u32(end + 16);
  if (end >= 20 && u32(end - 20) === END64_LOCATOR) {
    const wide = u64(end - 12);
    if (within(wide, 56) && u32(wide) === END64) {
      count = u64(wide + 32);
      at = u64(wide + 48);
    }
  }

  const entries: DirectoryEntry[] = [];
  for (let i = 0; i < count; i += 1) {
    if (u32(at) !== CENTRAL) fail('invalid_backup');
    const nameLength = u16(at + 28);
    const extraLength = u16(at + 30);
    let size = u32(at + 20);
    let originalSize = u32(at + 24);
    let offset = u32(at + 42);
    // Sizes or an offset too wide for the directory entry are in its zip64 extra field, in
    // this order, each present only when its short field is all ones.
    if (size === WIDE || originalSize === WIDE || offset === WIDE) {
      let field = at + 46 + nameLength;
      const fieldsEnd = field + extraLength;
      while (field + 4 <= fieldsEnd && u16(field) !== 1) field += 4 + u16(field + 2);
      if (field + 4 > fieldsEnd) fail('invalid_backup');
      let value = field + 4;
      if (originalSize === WIDE) {
        originalSize = u64(value);
        value += 8;
      }
      if (size === WIDE) {
        size = u64(value);
        value += 8;
      }
      if (offset === WIDE) offset = u64(value);
    }
    if (u32(offset) !== LOCAL) fail('invalid_backup');
    const start = offset + 30 + u16(offset + 26) + u16(offset + 28);
    if (!within(start, size)) fail('invalid_backup');
    entries.push({ compression: u16(at + 10), size, originalSize, start });
    at += 46 + nameLength + extraLength + u16(at + 32);
  }
  return entries;
}
