// The four effect sounds, inlined into the main module as data: URLs and keyed by their path
// relative to this module, so a name always points at the file it was built from.
import type { SoundEvent, SoundPrefs } from './prefs';

export const SOUND_DIR = '../../design/effects/raw/';

export const soundClips: Readonly<Record<string, string>> = import.meta.glob('../../design/effects/raw/*.wav', {
  eager: true,
  query: '?inline',
  import: 'default',
});

// The sound to play for an event under these preferences, or null when none should sound.
export function soundFor(prefs: SoundPrefs, event: SoundEvent): string | null {
  if (!prefs.enabled || prefs.volume <= 0) return null;
  return soundClips[`${SOUND_DIR}${prefs.style}_${event}.wav`] ?? null;
}
