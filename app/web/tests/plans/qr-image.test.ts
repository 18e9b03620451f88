import { inflateSync } from 'node:zlib';
import QRCode from 'qrcode';
import { describe, expect, it } from 'vitest';
import { qrDataUrl } from '../../src/plans/qr-image';
import { STORES } from '../../src/plans/stores';

// Reads back the chunks of a PNG (the browser test shows that Chromium decodes it).
function chunks(png: Buffer) {
  expect([...png.subarray(0, 8)]).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  const out: { type: string; data: Buffer }[] = [];
  for (let at = 8; at < png.length; ) {
    const length = png.readUInt32BE(at);
    const type = png.subarray(at + 4, at + 8).toString('latin1');
    out.push({ type, data: png.subarray(at + 8, at + 8 + length) });
    at += 12 + length;
  }
  return out;
}

describe('store QR images', () => {
  it.each(STORES.map((entry) => [entry.name, entry] as const))('%s is a one-bit palette PNG of the store page', (_, entry) => {
    const url = qrDataUrl(entry.page, entry.size);
    expect(url.startsWith('data:image/png;base64,')).toBe(true);
    const png = Buffer.from(url.slice('data:image/png;base64,'.length), 'base64');
    const list = chunks(png);
    expect(list.map((c) => c.type)).toEqual(['IHDR', 'PLTE', 'tRNS', 'IDAT', 'IEND']);
    const header = list[0].data;
    expect([header.readUInt32BE(0), header.readUInt32BE(4), header[8], header[9]]).toEqual([entry.size, entry.size, 1, 3]);
    expect([...list[1].data]).toEqual([255, 255, 255, 0, 0, 0]);
    expect([...list[2].data]).toEqual([0, 255]);

    // The pixels, sampled at each module's centre, are the library's modules.
    const rows = inflateSync(list[3].data);
    const stride = Math.ceil(entry.size / 8) + 1;
    expect(rows.length).toBe(stride * entry.size);
    const pixel = (x: number, y: number) => (rows[y * stride + 1 + (x >> 3)] >> (7 - (x & 7))) & 1;
    const modules = QRCode.create(entry.page, { errorCorrectionLevel: 'M' }).modules;
    const scale = Math.floor(entry.size / (modules.size + 8));
    const offset = Math.floor((entry.size - scale * modules.size) / 2);
    expect(offset).toBeGreaterThanOrEqual(4 * scale);  // the quiet zone
    for (let row = 0; row < modules.size; row += 1)
      for (let column = 0; column < modules.size; column += 1) {
        const x = offset + column * scale + (scale >> 1);
        const y = offset + row * scale + (scale >> 1);
        expect(pixel(x, y)).toBe(modules.get(row, column) ? 1 : 0);
      }
    expect(pixel(0, 0)).toBe(0);
    expect(pixel(entry.size - 1, entry.size - 1)).toBe(0);
  });
});
