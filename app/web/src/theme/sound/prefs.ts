// Sound preferences: one record per browser profile under `mirabont.sounds`, never synced.
// Reading is forgiving field by field, so a damaged or hand-edited record still gives a
// usable set; writing ignores storage failures, which must never reach the user.
export type SoundStyle = 'plink' | 'chime';
export type SoundEvent = 'save' | 'done';

export interface SoundPrefs {
  enabled: boolean;
  style: SoundStyle;
  volume: number; // 0..100
}

export const SOUND_PREFS_KEY = 'mirabont.sounds';

export const DEFAULT_SOUND_PREFS: Readonly<SoundPrefs> = Object.freeze({ enabled: true, style: 'plink', volume: 35 });

export function readSoundPrefs(stored?: string | null): SoundPrefs {
  let value: unknown;
  try {
    value = stored == null ? null : JSON.parse(stored);
  } catch {
    value = null;
  }
  if (typeof value !== 'object' || value === null) return { ...DEFAULT_SOUND_PREFS };
  const record = value as Record<string, unknown>;
  const volume = record.volume;
  return {
    enabled: typeof record.enabled === 'boolean' ? record.enabled : true,
    style: record.style === 'chime' ? 'chime' : 'plink',
    volume:
      typeof volume === 'number' && Number.isFinite(volume)
        ? Math.min(100, Math.max(0, Math.round(volume)))
        : DEFAULT_SOUND_PREFS.volume,
  };
}

// The storage the page passes in, or none in smoke-test mode (then the defaults apply and
// nothing is written).
type PrefsStorage = Pick<Storage, 'getItem' | 'setItem'> | null;

export function loadSoundPrefs(storage: PrefsStorage): SoundPrefs {
  if (!storage) return { ...DEFAULT_SOUND_PREFS };
  try {
    return readSoundPrefs(storage.getItem(SOUND_PREFS_KEY));
  } catch {
    return { ...DEFAULT_SOUND_PREFS };
  }
}

// Merges a change into the record, silences whatever plays and writes the whole record.
export function changeSoundPrefs(
  current: SoundPrefs,
  change: Partial<SoundPrefs>,
  player: { stop(): void },
  storage: PrefsStorage,
): SoundPrefs {
  const next = { ...current, ...change };
  player.stop();
  if (storage) {
    try {
      storage.setItem(SOUND_PREFS_KEY, JSON.stringify(next));
    } catch {
      // A full or refused storage keeps the change for this page's life only.
    }
  }
  return next;
}
