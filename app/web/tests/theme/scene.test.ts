import { describe, expect, it } from 'vitest';
import type { VNode } from 'preact';
import { glints, sceneForHour, scenePictures } from '../../src/theme/scene/scene';
import { SceneBackdrop } from '../../src/theme/scene/SceneBackdrop';

// The classes found anywhere in a rendered tree (the component renders only elements).
function classesIn(node: unknown): string[] {
  if (!node || typeof node !== 'object') return [];
  if (Array.isArray(node)) return node.flatMap(classesIn);
  const props = (node as VNode<{ class?: string; children?: unknown }>).props;
  return [...(props.class ? props.class.split(' ') : []), ...classesIn(props.children)];
}

describe('sceneForHour', () => {
  it.each([
    [0, 'aurora'],
    [5, 'aurora'], // 05:59
    [6, 'dawn'], // 06:00
    [12, 'dawn'],
    [17, 'dawn'], // 17:59
    [18, 'aurora'], // 18:00
    [23, 'aurora'],
  ])('hour %d shows the %s scene', (hour, scene) => {
    expect(sceneForHour(hour)).toBe(scene);
  });
});

describe('SceneBackdrop', () => {
  it.each([
    [5, 'aurora', true],
    [6, 'dawn', false],
    [17, 'dawn', false],
    [18, 'aurora', true],
  ])('at hour %d draws the %s picture, with a meteor: %s', (hour, scene, meteor) => {
    const tree = SceneBackdrop({ hour }) as VNode<{ class: string; 'aria-hidden': string }>;
    const classes = classesIn(tree);
    expect(tree.props['aria-hidden']).toBe('true');
    expect(classes.includes('morning')).toBe(scene === 'dawn');
    expect(classes.includes('meteor')).toBe(meteor);
    expect(classes.filter((c) => c === 'glint')).toHaveLength(10);
    expect(JSON.stringify(tree)).toContain(JSON.stringify(scenePictures[scene as 'dawn' | 'aurora']));
  });

  it('spreads the glints down the band without leaving it', () => {
    expect(glints.map((g) => g.top)).toEqual([10, 33, 56, 79, 31, 54, 77, 29, 52, 75]);
    expect(glints[9].delay).toBeCloseTo(-7.47, 10);
  });
});
