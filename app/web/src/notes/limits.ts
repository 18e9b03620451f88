// The attachment and note-size limits, and the checks made on one file before it is read.
export const FILE_LIMIT_BYTES = 8 * 1024 * 1024;
export const FILE_LIMIT_MIB = 8;
export const ACCOUNT_LIMIT_MIB = 256;
export const MAX_ATTACHMENTS = 20;
export const MAX_PHOTO_PIXELS = 24_000_000;
export const NOTE_LIMIT_BYTES = 1_044_480;
export const MAX_ATTACHMENT_NAME = 180;
export const PHOTO_TYPES = ['image/png', 'image/jpeg', 'image/webp', 'image/gif'].join(',');

export type AttachSource = 'photo' | 'file' | 'drop';

// The message (with its parameters) that refuses a file of this size, or null when it may go on.
export function fileSizeProblem(size: number): { key: string; params?: Record<string, number> } | null {
  if (size <= 0) return { key: 'This file is empty.' };
  if (size > FILE_LIMIT_BYTES) return { key: 'Choose a file up to {fileLimit} MiB.', params: { fileLimit: FILE_LIMIT_MIB } };
  return null;
}

// The name kept with a staged file: its first 180 characters, without splitting a surrogate
// pair. Control characters are dropped and a blank name becomes "file", since a document
// refuses such names and the note could otherwise never be saved.
export function attachmentName(name: string): string {
  let kept = '';
  for (const char of name.replace(/[\u0000-\u001f\u007f]/g, '')) {
    if (kept.length + char.length > MAX_ATTACHMENT_NAME) break;
    kept += char;
  }
  return kept.trim() === '' ? 'file' : kept;
}

// UTF-8 length of a text, without building the encoded bytes.
export function utf8Length(text: string): number {
  let bytes = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 0x80) bytes += 1;
    else if (code < 0x800) bytes += 2;
    else if (code >= 0xd800 && code <= 0xdbff && i + 1 < text.length && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
      bytes += 4;
      i++;
    } else bytes += 3;
  }
  return bytes;
}
