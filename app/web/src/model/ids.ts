// Record ids and the one generator of fresh ids (records, operations, requests, attachments).
// A version 4 UUID from the platform's cryptographic random source; never Math.random.

export const SETTINGS_ID = '00000000-0000-4000-8000-000000000001';

const RECORD_ID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;

// Any version nibble is accepted: ids made by peers need not be version 4.
export function isRecordId(value: unknown): value is string {
  return typeof value === 'string' && RECORD_ID.test(value);
}

export function newId(): string {
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  bytes[6] = (bytes[6]! & 0x0f) | 0x40;
  bytes[8] = (bytes[8]! & 0x3f) | 0x80;
  let text = '';
  for (let i = 0; i < 16; i++) {
    if (i === 4 || i === 6 || i === 8 || i === 10) text += '-';
    text += bytes[i]!.toString(16).padStart(2, '0');
  }
  return text;
}
