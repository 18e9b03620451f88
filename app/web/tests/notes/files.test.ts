// Attached files before they are staged: size limits, names, photo detection from the bytes,
// image dimensions.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { imageSize } from '../../src/notes/image-size';
import { attachmentName, fileSizeProblem, utf8Length } from '../../src/notes/limits';
import { isPhoto } from '../../src/notes/photo';

const bytes = (...parts: (number[] | string)[]) =>
  new Uint8Array(parts.flatMap((part) => (typeof part === 'string' ? [...part].map((c) => c.charCodeAt(0)) : part)));
const be32 = (n: number) => [(n >>> 24) & 255, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
const le16 = (n: number) => [n & 255, (n >>> 8) & 255];
const le24 = (n: number) => [n & 255, (n >>> 8) & 255, (n >>> 16) & 255];

const png = (w: number, h: number) => bytes([0x89], 'PNG', [13, 10, 26, 10], be32(13), 'IHDR', be32(w), be32(h), [8, 6, 0, 0, 0]);
const gif = (w: number, h: number) => bytes('GIF89a', le16(w), le16(h), [0, 0, 0]);
// An APP0 segment, a DHT table (never a frame) and then the SOF2 frame with the size.
const jpeg = (w: number, h: number) =>
  bytes([0xff, 0xd8, 0xff, 0xe0, 0, 16], 'JFIF', [0, 1, 1, 0, 0, 1, 0, 1, 0, 0], [0xff, 0xc4, 0, 3, 0], [0xff, 0xc2, 0, 11, 8, h >> 8, h & 255, w >> 8, w & 255, 1, 1, 0x11, 0]);
const riff = (chunk: string, body: number[]) => bytes('RIFF', [0, 0, 0, 0], 'WEBP', chunk, [body.length, 0, 0, 0], body, [0, 0, 0, 0, 0, 0]);
const vp8 = (w: number, h: number) => riff('VP8 ', [0, 0, 0, 0x9d, 0x01, 0x2a, ...le16(w), ...le16(h)]);
const vp8l = (w: number, h: number) => {
  const bits = (w - 1) | ((h - 1) << 14);
  return riff('VP8L', [0x2f, bits & 255, (bits >>> 8) & 255, (bits >>> 16) & 255, (bits >>> 24) & 255]);
};
const vp8x = (w: number, h: number) => riff('VP8X', [0, 0, 0, 0, ...le24(w - 1), ...le24(h - 1)]);

describe('imageSize', () => {
  it.each([
    ['PNG', png(640, 480), { width: 640, height: 480 }],
    ['GIF', gif(300, 2), { width: 300, height: 2 }],
    ['progressive JPEG after other segments', jpeg(1024, 768), { width: 1024, height: 768 }],
    ['lossy WebP', vp8(17, 9), { width: 17, height: 9 }],
    ['lossless WebP', vp8l(4000, 3000), { width: 4000, height: 3000 }],
    ['extended WebP', vp8x(8000, 6000), { width: 8000, height: 6000 }],
  ])('reads %s', (_name, image, size) => {
    expect(imageSize(image)).toEqual(size);
  });

  it.each([
    ['text', bytes('just some text, not an image at all')],
    ['a PNG cut inside its header', png(10, 10).subarray(0, 20)],
    ['a JPEG without a frame', bytes([0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0, 0xff, 0xd9])],
    ['a JPEG whose segment length is broken', bytes([0xff, 0xd8, 0xff, 0xe0, 0, 0, 0, 0])],
    ['a RIFF file that is not WebP', bytes('RIFF', [0, 0, 0, 0], 'WAVEfmt ', new Array(20).fill(0))],
    ['nothing', new Uint8Array()],
  ])('gives null for %s', (_name, data) => {
    expect(imageSize(data)).toBeNull();
  });
});

describe('isPhoto', () => {
  it.each([
    ['photo picker, any bytes', 'photo', bytes('text'), true],
    ['file picker, a real PNG', 'file', png(2, 2), false],
    ['drop of a real PNG', 'drop', png(2, 2), true],
    ['drop of text (whatever its name)', 'drop', bytes('photo.png but text'), false],
    ['drop of a zero-width GIF', 'drop', gif(0, 10), false],
    ['drop of exactly 24000000 pixels', 'drop', vp8x(6000, 4000), true],
    ['drop of one pixel row more', 'drop', vp8x(6000, 4001), false],
  ] as const)('%s', (_name, source, data, expected) => {
    expect(isPhoto(source, data)).toBe(expected);
  });
});

describe('file limits and names', () => {
  it.each([
    [0, 'This file is empty.'],
    [1, null],
    [8388608, null],
    [8388609, 'Choose a file up to {fileLimit} MiB.'],
  ])('a file of %d bytes', (size, key) => {
    const problem = fileSizeProblem(size);
    expect(problem?.key ?? null).toBe(key);
    if (key?.includes('{fileLimit}')) expect(problem?.params).toEqual({ fileLimit: 8 });
  });

  it('keeps the first 180 characters without splitting a surrogate pair', () => {
    expect(attachmentName('a'.repeat(200))).toBe('a'.repeat(180));
    const cut = attachmentName('a'.repeat(179) + '😀tail');
    expect(cut).toBe('a'.repeat(179));
    expect(attachmentName('b'.repeat(178) + '😀tail')).toBe('b'.repeat(178) + '😀');
  });

  it('drops control characters and never leaves a blank name', () => {
    expect(attachmentName('re\u0000port\u007f.pdf\n')).toBe('report.pdf');
    expect(attachmentName('  \u0001')).toBe('file');
  });

  it('counts UTF-8 bytes as the encoder does', () => {
    fc.assert(fc.property(fc.string({ unit: 'binary' }), (text) => {
      expect(utf8Length(text)).toBe(new TextEncoder().encode(text).length);
    }));
  });
});
