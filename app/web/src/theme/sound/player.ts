// Plays the effect sounds. At most one sound is held: a new one cuts the previous one off.
// Nothing here throws; an element that cannot be made or started is simply dropped.
// The clips (about 400 KB of inlined WAV) are a module of their own, fetched on the first
// sound rather than with the main component, so the first frame does not wait on them.
import { lazyModule } from '../../lazy-module';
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
  lookup?: (prefs: SoundPrefs, event: SoundEvent) => string | null | Promise<string | null>;
}

const clips = lazyModule(() => import('./clips'));

// Once the clips are here a sound starts at once, as before; a failed fetch plays nothing and
// is tried again on the next sound.
function lazySoundFor(prefs: SoundPrefs, event: SoundEvent): string | null | Promise<string | null> {
  if (!prefs.enabled || prefs.volume <= 0) return null;
  const loaded = clips.loaded();
  if (loaded) return loaded.soundFor(prefs, event);
  return clips.load().then(
    (module) => module.soundFor(prefs, event),
    () => null,
  );
}

export function createSoundPlayer(options: SoundPlayerOptions = {}): SoundPlayer {
  const createAudio = options.createAudio ?? ((url: string) => new Audio(url));
  const lookup = options.lookup ?? lazySoundFor;
  let current: AudioLike | null = null;
  // Counts calls, so that a clip that arrives late plays only if nothing came after it.
  let turn = 0;

  function stop() {
    turn += 1;
    const playing = current;
    current = null;
    try {
      playing?.pause();
    } catch {
      // Already gone.
    }
  }

  function start(url: string | null, prefs: SoundPrefs) {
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

  function play(prefs: SoundPrefs, event: SoundEvent) {
    let url: string | null | Promise<string | null>;
    try {
      url = lookup(prefs, event);
    } catch {
      return;
    }
    if (typeof url !== 'object' || url === null) {
      start(url, prefs);
      return;
    }
    const mine = ++turn;
    void url.then(
      (found) => {
        if (mine === turn) start(found, prefs);
      },
      () => {},
    );
  }

  return { play, stop };
}
