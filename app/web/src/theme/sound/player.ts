// Plays the effect sounds. At most one sound is held: a new one cuts the previous one off.
// Nothing here throws; an element that cannot be made or started is simply dropped.
import { soundFor } from './clips';
import type { SoundEvent, SoundPrefs } from './prefs';

export interface AudioLike {
  volume: number;
  play(): Promise<void> | void;
  pause(): void;
}

export interface SoundPlayer {
  play(prefs: SoundPrefs, event: SoundEvent): void;
  stop(): void;
}

export interface SoundPlayerOptions {
  createAudio?: (url: string) => AudioLike;
  lookup?: (prefs: SoundPrefs, event: SoundEvent) => string | null;
}

export function createSoundPlayer(options: SoundPlayerOptions = {}): SoundPlayer {
  const createAudio = options.createAudio ?? ((url: string) => new Audio(url));
  const lookup = options.lookup ?? soundFor;
  let current: AudioLike | null = null;

  function stop() {
    const playing = current;
    current = null;
    try {
      playing?.pause();
    } catch {
      // Already gone.
    }
  }

  function play(prefs: SoundPrefs, event: SoundEvent) {
    const url = lookup(prefs, event);
    if (!url) return;
    stop();
    try {
      const audio = createAudio(url);
      audio.volume = prefs.volume / 100;
      current = audio;
      const started = audio.play();
      if (started && typeof started.catch === 'function') started.catch(() => {});
    } catch {
      current = null;
    }
  }

  return { play, stop };
}
