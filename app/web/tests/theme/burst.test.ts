import { describe, expect, it } from 'vitest';
import { burstCentre, CelebrationBurst } from '../../src/theme/burst/burst';

describe('burstCentre', () => {
  const rect = { left: 100, top: 40, width: 28, height: 20 };

  it('centres the burst on the rectangle', () => {
    expect(burstCentre(rect, false)).toEqual({ x: 114, y: 50 });
  });

  it.each([
    ['reduced motion is preferred', rect, true],
    ['the rectangle has no width', { ...rect, width: 0 }, false],
    ['the rectangle has no height', { ...rect, height: 0 }, false],
  ])('shows nothing when %s', (_name, r, reduced) => {
    expect(burstCentre(r, reduced)).toBeNull();
  });
});

describe('CelebrationBurst', () => {
  it('draws a ring and eight rays, every second one short, turned from 12 degrees in steps of 45', () => {
    const tree = CelebrationBurst({ x: 10, y: 20 });
    const [ring, rays] = (tree as { props: { children: unknown[] } }).props.children as [
      { props: { class: string } },
      { props: { class: string; style: Record<string, string> } }[],
    ];
    expect(ring.props.class).toBe('burst-ring');
    expect(rays.map((r) => [r.props.class, r.props.style['--angle']])).toEqual([
      ['burst-ray', '12deg'],
      ['burst-ray short', '57deg'],
      ['burst-ray', '102deg'],
      ['burst-ray short', '147deg'],
      ['burst-ray', '192deg'],
      ['burst-ray short', '237deg'],
      ['burst-ray', '282deg'],
      ['burst-ray short', '327deg'],
    ]);
  });
});
