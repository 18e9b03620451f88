// The two phone stores, in the order the plans dialog offers them. The QR codes point at the
// store pages of the build's settings, the same ones the native side opens.
import { pageSettings } from '../settings';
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
  { store: 'apple', platform: 'ios', name: 'App Store', page: pageSettings.appStorePage, size: 222 },
  { store: 'google', platform: 'android', name: 'Google Play', page: pageSettings.playStorePage, size: 246 },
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
