import { describe, expect, it, vi } from 'vitest';
import {
  changeSoundPrefs,
  DEFAULT_SOUND_PREFS,
  loadSoundPrefs,
  readSoundPrefs,
  SOUND_PREFS_KEY,
} from '../../src/theme/sound/prefs';

describe('readSoundPrefs', () => {
  it.each([
    ['nothing stored', null, DEFAULT_SOUND_PREFS],
    ['an empty text', '', DEFAULT_SOUND_PREFS],
    ['text that is not JSON', '{enabled:', DEFAULT_SOUND_PREFS],
    ['JSON that is not an object', '"chime"', DEFAULT_SOUND_PREFS],
    ['JSON null', 'null', DEFAULT_SOUND_PREFS],
    ['a text enabled, CHIME and 250.6', '{"enabled":"no","style":"CHIME","volume":250.6}', { enabled: true, style: 'plink', volume: 100 }],
    ['a stored record', '{"enabled":false,"style":"chime","volume":12}', { enabled: false, style: 'chime', volume: 12 }],
    ['a volume that rounds', '{"volume":49.5}', { enabled: true, style: 'plink', volume: 50 }],
    ['a negative volume', '{"volume":-3}', { enabled: true, style: 'plink', volume: 0 }],
    ['a volume given as text', '{"volume":"80"}', { enabled: true, style: 'plink', volume: 35 }],
    ['a volume that is not finite', '{"volume":1e999}', { enabled: true, style: 'plink', volume: 35 }],
    ['enabled as a number', '{"enabled":0,"style":"chime"}', { enabled: true, style: 'chime', volume: 35 }],
  ])('reads %s', (_name, stored, expected) => {
    expect(readSoundPrefs(stored)).toEqual(expected);
  });

  it('hands out a fresh record, so a caller cannot change the defaults', () => {
    const prefs = readSoundPrefs(null);
    prefs.volume = 90;
    expect(readSoundPrefs(undefined).volume).toBe(35);
  });
});

describe('loadSoundPrefs and changeSoundPrefs', () => {
  const memory = () => {
    const items = new Map<string, string>();
    return {
      items,
      getItem: (key: string) => items.get(key) ?? null,
      setItem: (key: string, value: string) => void items.set(key, value),
    };
  };

  it('reads the stored record, and the defaults without a storage or when reading throws', () => {
    const storage = memory();
    storage.items.set(SOUND_PREFS_KEY, '{"enabled":false,"style":"chime","volume":70}');
    expect(loadSoundPrefs(storage)).toEqual({ enabled: false, style: 'chime', volume: 70 });
    expect(loadSoundPrefs(null)).toEqual(DEFAULT_SOUND_PREFS);
    const broken = { getItem: () => { throw new Error('SecurityError'); }, setItem: () => {} };
    expect(loadSoundPrefs(broken)).toEqual(DEFAULT_SOUND_PREFS);
  });

  it('merges the change, stops the playing sound and stores the whole record', () => {
    const storage = memory();
    const player = { stop: vi.fn() };
    const next = changeSoundPrefs({ enabled: true, style: 'plink', volume: 35 }, { style: 'chime' }, player, storage);
    expect(next).toEqual({ enabled: true, style: 'chime', volume: 35 });
    expect(player.stop).toHaveBeenCalledOnce();
    expect(JSON.parse(storage.items.get(SOUND_PREFS_KEY)!)).toEqual(next);
    expect(loadSoundPrefs(storage)).toEqual(next);
  });

  it('keeps the change when the storage refuses it, and writes nothing without a storage', () => {
    const player = { stop: vi.fn() };
    const full = { getItem: () => null, setItem: () => { throw new Error('QuotaExceededError'); } };
    expect(changeSoundPrefs(DEFAULT_SOUND_PREFS, { volume: 0 }, player, full).volume).toBe(0);
    expect(changeSoundPrefs(DEFAULT_SOUND_PREFS, { enabled: false }, player, null).enabled).toBe(false);
    expect(player.stop).toHaveBeenCalledTimes(2);
  });
});
