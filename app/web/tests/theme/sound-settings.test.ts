import { describe, expect, it, vi } from 'vitest';
import type { VNode } from 'preact';
import { SoundSettings } from '../../src/theme/sound/SoundSettings';
import type { SoundPrefs } from '../../src/theme/sound/prefs';

type Props = Record<string, unknown> & { children?: unknown };

// Every element of the rendered tree (function components such as icons are not expanded).
function elements(node: unknown): VNode<Props>[] {
  if (!node || typeof node !== 'object') return [];
  if (Array.isArray(node)) return node.flatMap(elements);
  const vnode = node as VNode<Props>;
  return [vnode, ...elements(vnode.props.children)];
}

const textOf = (node: unknown): string =>
  typeof node === 'string' || typeof node === 'number'
    ? String(node)
    : Array.isArray(node)
      ? node.map(textOf).join('')
      : node && typeof node === 'object'
        ? textOf((node as VNode<Props>).props.children)
        : '';

function panel(prefs: SoundPrefs) {
  const update = vi.fn();
  const play = vi.fn();
  const t = (key: string) => `[${key}]`;
  const all = elements(SoundSettings({ locale: 'en', prefs, update, play, t }));
  const byType = (type: string) => all.filter((e) => e.type === type);
  const buttons = byType('button');
  const button = (label: string) => buttons.find((b) => textOf(b).includes(label))!;
  return {
    update,
    play,
    switch: byType('input').find((i) => i.props.role === 'switch')!,
    range: byType('input').find((i) => i.props.type === 'range')!,
    fieldset: byType('fieldset')[0],
    button,
    previews: [button('[Preview save]'), button('[Preview completion]')],
    volumeText: textOf(byType('output')[0]),
  };
}

describe('SoundSettings', () => {
  it.each([
    ['on at 35', { enabled: true, style: 'plink', volume: 35 }, { style: false, volume: false, previews: false }],
    ['on at volume 0', { enabled: true, style: 'plink', volume: 0 }, { style: false, volume: false, previews: true }],
    ['off', { enabled: false, style: 'chime', volume: 35 }, { style: true, volume: true, previews: true }],
  ] as const)('with sounds %s the style, volume and previews are disabled as %o', (_name, prefs, disabled) => {
    const p = panel(prefs);
    expect(p.switch.props.checked).toBe(prefs.enabled);
    expect(!!p.fieldset.props.disabled).toBe(disabled.style);
    expect(!!p.range.props.disabled).toBe(disabled.volume);
    expect(p.previews.map((b) => !!b.props.disabled)).toEqual([disabled.previews, disabled.previews]);
    expect(p.volumeText).toBe(`${prefs.volume}%`);
  });

  it('marks the chosen style, keeps "Plink" untranslated and sends every change out', () => {
    const p = panel({ enabled: true, style: 'chime', volume: 35 });
    const plink = p.button('Plink');
    const chime = p.button('[Chime]');
    expect([plink.props['aria-pressed'], chime.props['aria-pressed']]).toEqual([false, true]);
    (plink.props.onClick as () => void)();
    (p.switch.props.onChange as (e: unknown) => void)({ currentTarget: { checked: false } });
    (p.range.props.onInput as (e: unknown) => void)({ currentTarget: { value: '70' } });
    expect(p.update.mock.calls).toEqual([[{ style: 'plink' }], [{ enabled: false }], [{ volume: 70 }]]);
    p.previews.forEach((b) => (b.props.onClick as () => void)());
    expect(p.play.mock.calls).toEqual([['save'], ['done']]);
    expect(p.range.props).toMatchObject({ min: 0, max: 100, value: 35 });
  });
});
