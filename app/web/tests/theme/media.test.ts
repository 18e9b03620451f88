import { describe, expect, it } from 'vitest';
import { soundClips } from '../../src/theme/sound/clips';
import dawn from '../../src/design/scenes/mir_dawn.jpg?inline';
import aurora from '../../src/design/scenes/mir_aurora.jpg?inline';
import mark from '../../src/design/brand/mark.png?inline';

// The files as the build sees them: inlined data: URLs, decoded back to their bytes.
function bytesOf(url: string): DataView {
  const text = atob(url.slice(url.indexOf(',') + 1));
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return new DataView(bytes.buffer);
}

const ascii = (view: DataView, from: number, to: number) =>
  String.fromCharCode(...new Uint8Array(view.buffer, from, to - from));

interface WavFormat {
  format: number;
  channels: number;
  rate: number;
  byteRate: number;
  blockAlign: number;
  bits: number;
  dataBytes: number;
}

// Walks the RIFF chunks instead of assuming a 44-byte header, so extra chunks are tolerated.
function readWav(bytes: DataView): WavFormat {
  if (ascii(bytes, 0, 4) !== 'RIFF' || ascii(bytes, 8, 12) !== 'WAVE') throw new Error('not a WAVE file');
  expect(bytes.getUint32(4, true)).toBe(bytes.byteLength - 8);
  let fmt: Omit<WavFormat, 'dataBytes'> | null = null;
  let dataBytes = -1;
  for (let at = 12; at + 8 <= bytes.byteLength; ) {
    const id = ascii(bytes, at, at + 4);
    const size = bytes.getUint32(at + 4, true);
    const body = at + 8;
    if (id === 'fmt ') {
      fmt = {
        format: bytes.getUint16(body, true),
        channels: bytes.getUint16(body + 2, true),
        rate: bytes.getUint32(body + 4, true),
        byteRate: bytes.getUint32(body + 8, true),
        blockAlign: bytes.getUint16(body + 12, true),
        bits: bytes.getUint16(body + 14, true),
      };
    } else if (id === 'data') {
      dataBytes = size;
      expect(body + size).toBeLessThanOrEqual(bytes.byteLength);
    }
    at = body + size + (size & 1);
  }
  if (!fmt || dataBytes < 0) throw new Error('missing fmt or data chunk');
  return { ...fmt, dataBytes };
}

describe('effect sounds', () => {
  it.each([
    ['chime_save', 0.977],
    ['chime_done', 0.729],
    ['plink_save', 0.781],
    ['plink_done', 0.703],
  ])('%s is PCM 16-bit mono 48 kHz lasting %d s', (name, seconds) => {
    const url = soundClips[`../../design/effects/raw/${name}.wav`];
    expect(url).toMatch(/^data:audio\/wav;base64,/);
    const wav = readWav(bytesOf(url));
    expect(wav).toMatchObject({ format: 1, channels: 1, rate: 48000, byteRate: 96000, blockAlign: 2, bits: 16 });
    expect(wav.dataBytes / wav.byteRate).toBeCloseTo(seconds, 6);
  });
});

// The frame header of a JPEG: SOF0 (baseline) must be the only start-of-frame marker.
function jpegFrame(bytes: DataView) {
  expect(bytes.getUint16(0)).toBe(0xffd8);
  const frames: { marker: number; height: number; width: number; components: number }[] = [];
  for (let at = 2; at + 4 <= bytes.byteLength; ) {
    if (bytes.getUint8(at) !== 0xff) throw new Error(`no marker at ${at}`);
    const marker = bytes.getUint8(at + 1);
    if (marker === 0xd9 || marker === 0xda) break; // end, or the scan: every frame header came before it
    const size = bytes.getUint16(at + 2);
    if (marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc) {
      frames.push({
        marker,
        height: bytes.getUint16(at + 5),
        width: bytes.getUint16(at + 7),
        components: bytes.getUint8(at + 9),
      });
    }
    at += 2 + size;
  }
  return frames;
}

describe('pictures', () => {
  it.each([
    ['mir_dawn', dawn],
    ['mir_aurora', aurora],
  ])('%s.jpg is a baseline 1493 x 640 JPEG with 3 components', (_name, url) => {
    expect(jpegFrame(bytesOf(url))).toEqual([{ marker: 0xc0, width: 1493, height: 640, components: 3 }]);
  });

  it('the app mark is a 180 x 180 PNG of 8-bit RGB', () => {
    expect(mark).toMatch(/^data:image\/png;base64,/);
    const png = bytesOf(mark);
    expect(ascii(png, 0, 8)).toBe('\x89PNG\r\n\x1a\n');
    expect(ascii(png, 12, 16)).toBe('IHDR');
    expect({ width: png.getUint32(16), height: png.getUint32(20), depth: png.getUint8(24), colour: png.getUint8(25) }).toEqual({
      width: 180,
      height: 180,
      depth: 8,
      colour: 2,
    });
  });
});
