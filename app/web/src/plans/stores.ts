// The two phone stores, in the order the plans dialog offers them. The QR codes point at the
// same store pages that the native side opens with its default build settings.
import { qrDataUrl } from './qr-image';
import type { StoreName } from './wallet';

export interface StoreEntry {
  store: StoreName;
  platform: 'ios' | 'android';
  name: string;
  page: string;
  size: number;
}

export const STORES: StoreEntry[] = [
  { store: 'apple', platform: 'ios', name: 'App Store', page: 'https://apps.apple.com/app/id0000000000', size: 222 },
  {
    store: 'google',
    platform: 'android',
    name: 'Google Play',
    page: 'https://play.google.com/store/apps/details?id=com.mirabont.mobile',
    size: 246,
  },
];

export const storeName = (store: StoreName | null): string => (store === 'apple' ? 'App Store' : 'Google Play');

const images = new Map<StoreName, string>();

// Drawn once per page life, on first use.
export function storeQr(entry: StoreEntry): string {
  let image = images.get(entry.store);
  if (!image) {
    image = qrDataUrl(entry.page, entry.size);
    images.set(entry.store, image);
  }
  return image;
}
