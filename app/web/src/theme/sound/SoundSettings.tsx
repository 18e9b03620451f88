// The "Sound effects" panel body: on/off switch, style, volume and the two previews. It holds
// no state: every change goes out through `update`, and the previews through `play`, both
// supplied by the page shell. With sounds off the style, volume and previews are disabled;
// at volume 0 the previews are, since they would play nothing.
import { CheckIcon, SpeakerIcon } from '../icons';
import type { SoundEvent, SoundPrefs, SoundStyle } from './prefs';

export type Translate = (key: string, params?: Record<string, string | number>) => string;

export interface SoundSettingsProps {
  locale: string; // the resolved locale; the texts themselves come through `t`
  prefs: SoundPrefs;
  update: (change: Partial<SoundPrefs>) => void;
  play: (event: SoundEvent) => void;
  t: Translate;
}

// Bar heights of each style's glyph, in pixels.
const GLYPHS: Readonly<Record<SoundStyle, readonly number[]>> = {
  plink: [5, 12, 21, 11, 5, 8, 4],
  chime: [5, 17, 8, 15, 24, 14, 7],
};

export function SoundSettings({ prefs, update, play, t }: SoundSettingsProps) {
  const off = !prefs.enabled;
  const silent = off || prefs.volume === 0;
  const styles: { style: SoundStyle; label: string }[] = [
    { style: 'plink', label: 'Plink' }, // the sound's own name, the same in every language
    { style: 'chime', label: t('Chime') },
  ];
  return (
    <div class="sound-settings">
      <label class="sound-switch">
        <span class={off ? 'speaker off' : 'speaker'}>
          <SpeakerIcon muted={silent} />
        </span>
        <span class="switch-text">{t('Sound effects')}</span>
        <input
          type="checkbox"
          role="switch"
          checked={prefs.enabled}
          aria-checked={prefs.enabled}
          onChange={(e) => update({ enabled: e.currentTarget.checked })}
        />
      </label>
      <fieldset class="sound-style" disabled={off}>
        <legend>{t('Sound style')}</legend>
        <div class="tones">
          {styles.map(({ style, label }) => (
            <button
              type="button"
              class={prefs.style === style ? `tone ${style} chosen` : `tone ${style}`}
              aria-pressed={prefs.style === style}
              onClick={() => update({ style })}
            >
              <span class="glyph" aria-hidden="true">
                {GLYPHS[style].map((h) => (
                  <i style={{ height: `${h}px` }} />
                ))}
              </span>
              <span class="tone-name">{label}</span>
              {prefs.style === style ? <CheckIcon /> : null}
            </button>
          ))}
        </div>
      </fieldset>
      <label class="sound-volume">
        <span class="volume-head">
          <span>{t('Volume')}</span>
          <output>
            <bdi>{prefs.volume}%</bdi>
          </output>
        </span>
        <input
          type="range"
          min={0}
          max={100}
          step={1}
          value={prefs.volume}
          disabled={off}
          onInput={(e) => update({ volume: Number(e.currentTarget.value) })}
        />
      </label>
      <div class="sound-previews">
        <button type="button" class="plain" disabled={silent} onClick={() => play('save')}>
          {t('Preview save')}
        </button>
        <button type="button" class="plain" disabled={silent} onClick={() => play('done')}>
          {t('Preview completion')}
        </button>
      </div>
    </div>
  );
}
