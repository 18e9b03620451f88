// QR code images as `data:` URLs: the code's modules come from the qrcode library; the image
// is a one-bit palette PNG (dark modules opaque black, light ones transparent white), written
// here because the library's own PNG output needs a canvas and gives full-colour pixels.
import QRCode from 'qrcode';

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes: Uint8Array): number {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function adler32(bytes: Uint8Array): number {
  let a = 1;
  let b = 0;
  for (const byte of bytes) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return ((b << 16) | a) >>> 0;
}

const u32 = (value: number) => [(value >>> 24) & 0xff, (value >>> 16) & 0xff, (value >>> 8) & 0xff, value & 0xff];

// A zlib stream of stored blocks: the image is a few kilobytes, so compression buys nothing.
function zlibStored(data: Uint8Array): number[] {
  const out = [0x78, 0x01];
  for (let start = 0; start === 0 || start < data.length; start += 65535) {
    const block = data.subarray(start, start + 65535);
    const last = start + 65535 >= data.length ? 1 : 0;
    out.push(last, block.length & 0xff, block.length >>> 8, ~block.length & 0xff, (~block.length >>> 8) & 0xff, ...block);
  }
  out.push(...u32(adler32(data)));
  return out;
}

function chunk(type: string, data: number[]): number[] {
  const body = new Uint8Array([...Array.from(type, (ch) => ch.charCodeAt(0)), ...data]);
  return [...u32(data.length), ...body, ...u32(crc32(body))];
}

// Encodes a square one-bit image; `dark(x, y)` says which pixels are black.
export function paletteBitmapPng(size: number, dark: (x: number, y: number) => boolean): Uint8Array {
  const stride = Math.ceil(size / 8);
  const rows = new Uint8Array((stride + 1) * size);
  for (let y = 0; y < size; y += 1) {
    const row = y * (stride + 1); // filter byte 0 (none) comes first
    for (let x = 0; x < size; x += 1) if (dark(x, y)) rows[row + 1 + (x >> 3)] |= 0x80 >> (x & 7);
  }
  const header = [...u32(size), ...u32(size), 1, 3, 0, 0, 0];
  return new Uint8Array([
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a,
    ...chunk('IHDR', header),
    ...chunk('PLTE', [0xff, 0xff, 0xff, 0x00, 0x00, 0x00]),
    ...chunk('tRNS', [0x00, 0xff]),
    ...chunk('IDAT', zlibStored(rows)),
    ...chunk('IEND', []),
  ]);
}

// The QR code of `text` drawn on `size` pixels, modules of whole pixels, centred within a
// quiet zone of at least four modules.
export function qrDataUrl(text: string, size: number): string {
  const modules = QRCode.create(text, { errorCorrectionLevel: 'M' }).modules;
  const count = modules.size;
  const scale = Math.max(1, Math.floor(size / (count + 8)));
  const offset = Math.floor((size - scale * count) / 2);
  const png = paletteBitmapPng(size, (x, y) => {
    const column = Math.floor((x - offset) / scale);
    const row = Math.floor((y - offset) / scale);
    return x >= offset && y >= offset && column < count && row < count && Boolean(modules.get(row, column));
  });
  let binary = '';
  for (const byte of png) binary += String.fromCharCode(byte);
  return `data:image/png;base64,${btoa(binary)}`;
}
