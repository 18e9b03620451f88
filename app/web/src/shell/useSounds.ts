// The sound preferences (kept in local storage, but never in smoke-test mode) and the one
// player, stopped when the page goes. Whether a sound may play at all is the caller's call.
import { useEffect, useRef, useState } from 'preact/hooks';
import { changeSoundPrefs, createSoundPlayer, loadSoundPrefs, type SoundPlayer, type SoundPrefs } from '../theme';
import { quietStore } from './local-store';
import type { SoundEvent } from './services';

export function useSounds(smoke: boolean) {
  const [prefs, setPrefs] = useState<SoundPrefs>(() => loadSoundPrefs(smoke ? null : quietStore() ?? null));
  const prefsRef = useRef(prefs);
  prefsRef.current = prefs;
  const playerRef = useRef<SoundPlayer | null>(null);
  playerRef.current ??= createSoundPlayer();
  const player = playerRef.current;

  useEffect(() => () => player.stop(), [player]);

  return {
    prefs,
    change: (change: Partial<SoundPrefs>) =>
      setPrefs(changeSoundPrefs(prefsRef.current, change, player, smoke ? null : quietStore() ?? null)),
    play: (event: SoundEvent) => player.play(prefsRef.current, event),
  };
}
