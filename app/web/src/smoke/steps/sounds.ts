// Step 1, the scene and the sounds: the header band's picture, the four effect sounds, and the
// "Sound effects" panel with its switch and volume.
import { fromBase64 } from '../../codecs/base64';
import { soundFor } from '../../theme/sound/clips';
import type { SoundEvent, SoundStyle } from '../../theme/sound/prefs';
import { check, click, closePanel, fail, find, pause, wait } from '../checks';
import type { Step } from './context';

const STYLES: SoundStyle[] = ['plink', 'chime'];
const EVENTS: SoundEvent[] = ['save', 'done'];
const LONGEST_SECONDS = 1.1;
const DECODE_LIMIT_MS = 4000;

async function durationOf(url: string): Promise<number> {
  const bytes = fromBase64(url.slice(url.indexOf(',') + 1));
  const context = new OfflineAudioContext(1, 1, 48000);
  const buffer = await context.decodeAudioData(bytes.buffer as ArrayBuffer);
  return buffer.duration;
}

export const scenesAndSounds: Step = async ({ root }) => {
  await wait(() => {
    const picture = root.querySelector<HTMLImageElement>('.vista img.landscape');
    return picture?.complete && picture.naturalWidth > 0;
  }, 'Lake artwork did not load');

  for (const style of STYLES) {
    for (const event of EVENTS) {
      const url = soundFor({ enabled: true, style, volume: 35 }, event);
      if (!url) fail(`Missing ${style} ${event}`);
      // A decoder that never answers counts as a failed decode, not as a hung run.
      const seconds = await Promise.race([durationOf(url).catch(() => 0), pause(DECODE_LIMIT_MS).then(() => 0)]);
      check(seconds > 0 && seconds < LONGEST_SECONDS, `Could not decode ${style} ${event}`);
    }
  }

  const button = find('button.sound-button', root);
  const box = button.getBoundingClientRect();
  check(
    box.width > 0 && box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight,
    'Sound controls outside the viewport',
  );
  await click(button);
  const panel = find<HTMLDialogElement>('dialog.panel[data-kind="sounds"]', root);
  const toggle = find<HTMLInputElement>('input[role="switch"]', panel);
  const volume = find<HTMLInputElement>('input[type="range"]', panel);
  check(panel.open && toggle.checked && volume.value === '35', 'Unexpected initial sound choice');
  const state = () => ({
    on: panel.querySelector<HTMLInputElement>('input[role="switch"]')?.checked,
    volumeOff: panel.querySelector<HTMLInputElement>('input[type="range"]')?.disabled,
  });
  await click(toggle);
  await wait(() => state().on === false && state().volumeOff === true, 'Mute did not disable previews');
  await click('input[role="switch"]', panel);
  await closePanel(panel);
};
