// Which scene the header band shows for an hour of the device clock: the lake at dawn from
// 06:00 until 17:59, the aurora night otherwise. The pictures are imported here so that the
// build emits them as hashed assets of their own (they are never inlined).
import dawnUrl from '../../design/scenes/mir_dawn.jpg';
import auroraUrl from '../../design/scenes/mir_aurora.jpg';

export type Scene = 'dawn' | 'aurora';

export function sceneForHour(hour: number): Scene {
  return hour >= 6 && hour < 18 ? 'dawn' : 'aurora';
}

export const scenePictures: Readonly<Record<Scene, string>> = { dawn: dawnUrl, aurora: auroraUrl };

// Horizontal places of the ten glints, in per cent of the band's width.
const GLINT_X = [18, 32, 39, 45, 52, 61, 68, 77, 91, 97];

export interface Glint {
  left: number; // per cent across
  top: number; // per cent down
  delay: number; // seconds; negative, so each starts part-way through its cycle
}

// Glint k sits at 10 + (23 k mod 71) % down and starts its cycle 0.83 k s early.
export const glints: readonly Glint[] = GLINT_X.map((left, k) => ({
  left,
  top: 10 + ((23 * k) % 71),
  delay: -Math.round(83 * k) / 100,
}));
