import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSoundPlayer, type AudioLike } from '../../src/theme/sound/player';
import { soundClips, soundFor, SOUND_DIR } from '../../src/theme/sound/clips';
import type { SoundPrefs } from '../../src/theme/sound/prefs';

class FakeAudio implements AudioLike {
  volume = 1;
  playing = false;
  constructor(readonly url: string, private readonly refuse = false) {}
  play() {
    if (this.refuse) return Promise.reject(new Error('NotAllowedError'));
    this.playing = true;
    return Promise.resolve();
  }
  pause() {
    this.playing = false;
  }
}

function playerWithFakes(
  options: { refuse?: boolean; throwOnCreate?: boolean } = {},
  create: typeof createSoundPlayer = createSoundPlayer,
) {
  const made: FakeAudio[] = [];
  const player = create({
    createAudio: (url) => {
      if (options.throwOnCreate) throw new Error('no audio');
      const audio = new FakeAudio(url, options.refuse);
      made.push(audio);
      return audio;
    },
  });
  return { player, made };
}

const on = (style: SoundPrefs['style'], volume: number): SoundPrefs => ({ enabled: true, style, volume });

// The clips are fetched on the first sound; each case here starts from a page that has not
// fetched them yet.
describe('createSoundPlayer before the clips are here', () => {
  beforeEach(() => vi.resetModules());
  const freshPlayer = async () => (await import('../../src/theme/sound/player')).createSoundPlayer;

  it('plays the first sound once the clips arrive, and later ones at once', async () => {
    const { player, made } = playerWithFakes({}, await freshPlayer());
    player.play(on('chime', 64), 'done');
    expect(made).toHaveLength(0);
    await vi.waitFor(() => expect(made).toHaveLength(1));
    expect(made[0].url).toBe(soundClips[`${SOUND_DIR}chime_done.wav`]);
    expect(made[0].volume).toBeCloseTo(0.64, 10);
    expect(made[0].playing).toBe(true);
    player.play(on('plink', 35), 'save');
    expect(made.map((a) => [a.url, a.playing])).toEqual([
      [soundClips[`${SOUND_DIR}chime_done.wav`], false],
      [soundClips[`${SOUND_DIR}plink_save.wav`], true],
    ]);
  });

  it('plays only the last of the sounds asked for while the clips were on their way', async () => {
    const { player, made } = playerWithFakes({}, await freshPlayer());
    player.play(on('plink', 35), 'save');
    player.play(on('chime', 35), 'done');
    await vi.waitFor(() => expect(made).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(made.map((a) => [a.url, a.playing])).toEqual([[soundClips[`${SOUND_DIR}chime_done.wav`], true]]);
  });

  it('plays nothing when stopped while the clips were on their way', async () => {
    const { player, made } = playerWithFakes({}, await freshPlayer());
    player.play(on('plink', 35), 'save');
    player.stop();
    // A later sound shows the clips have arrived; the stopped one never started.
    await new Promise((resolve) => setTimeout(resolve, 10));
    player.play(on('plink', 35), 'done');
    await vi.waitFor(() => expect(made).toHaveLength(1));
    expect(made[0].url).toBe(soundClips[`${SOUND_DIR}plink_done.wav`]);
  });
});

describe('createSoundPlayer', () => {
  // Once fetched, the clips stay for the page's life; these cases start after that.
  beforeAll(async () => {
    const { player, made } = playerWithFakes();
    player.play(on('plink', 35), 'save');
    await vi.waitFor(() => expect(made).toHaveLength(1));
    player.stop();
  });

  it.each([
    [on('plink', 35), 'save', 'plink_save', 0.35],
    [on('plink', 100), 'done', 'plink_done', 1],
    [on('chime', 1), 'save', 'chime_save', 0.01],
    [on('chime', 64), 'done', 'chime_done', 0.64],
  ] as const)('plays %o for %s as %s at volume %d', (prefs, event, name, volume) => {
    const { player, made } = playerWithFakes();
    player.play(prefs, event);
    expect(made).toHaveLength(1);
    expect(made[0].url).toBe(soundClips[`${SOUND_DIR}${name}.wav`]);
    expect(made[0].volume).toBeCloseTo(volume, 10);
    expect(made[0].playing).toBe(true);
  });

  it.each([
    ['sounds are off', { enabled: false, style: 'chime', volume: 80 }],
    ['the volume is 0', { enabled: true, style: 'plink', volume: 0 }],
  ] as const)('plays nothing when %s', (_name, prefs) => {
    const { player, made } = playerWithFakes();
    player.play(prefs, 'save');
    player.play(prefs, 'done');
    expect(made).toHaveLength(0);
  });

  it('cuts the sound that plays off when the next one starts, and stop silences it', () => {
    const { player, made } = playerWithFakes();
    player.play(on('plink', 35), 'save');
    player.play(on('plink', 35), 'done');
    expect(made.map((a) => a.playing)).toEqual([false, true]);
    player.stop();
    expect(made[1].playing).toBe(false);
    player.stop(); // nothing left to stop
  });

  it('leaves a playing sound alone when the next call plays nothing', () => {
    const { player, made } = playerWithFakes();
    player.play(on('chime', 50), 'save');
    player.play({ enabled: false, style: 'chime', volume: 50 }, 'done');
    expect(made[0].playing).toBe(true);
  });

  it('ignores an element that cannot be made or refuses to start', async () => {
    const refused = playerWithFakes({ refuse: true });
    expect(() => refused.player.play(on('plink', 35), 'save')).not.toThrow();
    await new Promise((resolve) => setTimeout(resolve, 0)); // an unhandled rejection would fail the run
    const broken = playerWithFakes({ throwOnCreate: true });
    expect(() => broken.player.play(on('plink', 35), 'done')).not.toThrow();
    expect(() => broken.player.stop()).not.toThrow();
  });
});

describe('soundFor', () => {
  it('finds an inlined WAV for every style and event', () => {
    for (const style of ['plink', 'chime'] as const) {
      for (const event of ['save', 'done'] as const) {
        expect(soundFor(on(style, 35), event)).toMatch(/^data:audio\/wav;base64,UklGR/);
      }
    }
    expect(Object.keys(soundClips).sort()).toEqual(
      ['chime_done', 'chime_save', 'plink_done', 'plink_save'].map((n) => `../../design/effects/raw/${n}.wav`),
    );
  });
});
