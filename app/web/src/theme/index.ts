// The theme's public face: scenes, sounds, the burst and the app mark.
export { sceneForHour, type Scene } from './scene/scene';
export { SceneBackdrop } from './scene/SceneBackdrop';
export {
  readSoundPrefs,
  loadSoundPrefs,
  changeSoundPrefs,
  DEFAULT_SOUND_PREFS,
  SOUND_PREFS_KEY,
  type SoundPrefs,
  type SoundStyle,
  type SoundEvent,
} from './sound/prefs';
export { createSoundPlayer, type SoundPlayer, type AudioLike } from './sound/player';
export { SoundSettings, type SoundSettingsProps, type Translate } from './sound/SoundSettings';
export { CelebrationBurst, celebrateAt, burstCentre, burstAngles, prefersReducedMotion } from './burst/burst';
export { appMarkUrl, installAppIcon } from './brand';
