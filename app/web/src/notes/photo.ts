// Whether an attached file is shown as a photo: always when chosen through the photo picker or
// pasted as an image, never through the file picker, and for a drop only when its bytes are a
// readable image of a sensible size (its name and declared type play no part).
import { imageSize } from './image-size';
import { MAX_PHOTO_PIXELS, type AttachSource } from './limits';

export function isPhoto(source: AttachSource, bytes: Uint8Array): boolean {
  if (source === 'photo') return true;
  if (source === 'file') return false;
  const size = imageSize(bytes);
  return size !== null && size.width > 0 && size.height > 0 && size.width * size.height <= MAX_PHOTO_PIXELS;
}
