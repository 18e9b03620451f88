// Standard padded base64 as the bridge and the stored workspace take it: the page's encoder and
// decoder against the platform's (Node's Buffer), on every small length, a large file and text
// that is not base64.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { decodeBase64, encodeBase64, fromBase64, toBase64 } from '../../src/codecs/base64';

describe('base64', () => {
  it.each([0, 1, 2, 3, 8191, 8192, 8193, 3 * 8192 + 5])('round-trips %d bytes as standard padded base64', (size) => {
    const data = Uint8Array.from({ length: size }, (_, i) => (i * 37 + 11) & 255);
    const encoded = toBase64(data);
    expect(encoded).toBe(Buffer.from(data).toString('base64'));
    expect(fromBase64(encoded)).toEqual(data);
  });

  // The loop the page uses where the engine has no encoder of its own.
  it('encodes any bytes as the platform does, without the engine\'s encoder', () => {
    fc.assert(fc.property(fc.uint8Array({ maxLength: 300 }), (data) => {
      expect(encodeBase64(data)).toBe(Buffer.from(data).toString('base64'));
    }));
    const all = Uint8Array.from({ length: 768 }, (_, i) => i & 255);
    expect(encodeBase64(all.subarray(1, 767))).toBe(Buffer.from(all.subarray(1, 767)).toString('base64'));
  });
});

describe('base64 of a large file', () => {
  // 8 MiB and two bytes of varied content: the largest attachment, with a two-byte tail.
  const size = 8 * 1024 * 1024 + 2;
  const data = new Uint8Array(size);
  let state = 12345;
  for (let i = 0; i < size; i++) {
    state = (state * 1103515245 + 12345) >>> 0;
    data[i] = state >>> 24;
  }
  const expected = Buffer.from(data).toString('base64');

  it.each([
    ['toBase64', toBase64],
    ['encodeBase64', encodeBase64],
  ])('%s gives the platform\'s text', (_, encode) => {
    expect(encode(data) === expected).toBe(true);
  });

  it.each([
    ['fromBase64', fromBase64],
    ['decodeBase64', decodeBase64],
  ])('%s gives the bytes back', (_, decode) => {
    expect(Buffer.from(decode(expected)).equals(Buffer.from(data))).toBe(true);
  });
});

describe('decoding', () => {
  const accepted: [string, string][] = [
    ['', ''],
    ['QUJD', 'ABC'],
    ['QUJDRA==', 'ABCD'],
    ['QUJDRA', 'ABCD'],
    [' QUJD\nRA==\t', 'ABCD'],
  ];
  it.each(accepted)('%j reads as %j', (text, plain) => {
    for (const decode of [fromBase64, decodeBase64]) expect(new TextDecoder().decode(decode(text))).toBe(plain);
  });

  const refused = ['A', 'QUJDR', 'AB$=', 'QU=J', '=QUJ', 'QUJD====', 'QUJ\u0100', 'QUJD-_=='];
  it.each(refused)('%j is refused', (text) => {
    expect(() => fromBase64(text)).toThrow();
    expect(() => decodeBase64(text)).toThrow();
  });
});
