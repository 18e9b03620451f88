import { describe, expect, it } from 'vitest';
import type { ItemRow } from '../../src/model';
import { dayLanes, type BoardMode } from '../../src/views/lanes';

const at = (time: string, hasTime = true): ItemRow =>
  ({ id: time, item: { when: `2025-03-04T${time}`, hasTime } }) as unknown as ItemRow;

const shape = (times: string[], mode: BoardMode) =>
  dayLanes(times.map((time) => at(time)), mode).map((b) => [b.row.id, b.count, b.index, b.lanes]);

describe('dayLanes', () => {
  it.each<[string, string[], BoardMode, (string | number)[][]]>([
    ['three close starts make one block', ['09:00', '09:30', '10:15'], 'day', [['09:00', 3, 0, 1]]],
    ['three close starts make one block in week mode too', ['09:00', '09:30', '10:15'], 'week', [['09:00', 3, 0, 1]]],
    ['two close starts stand side by side in day mode', ['09:00', '09:30'], 'day', [['09:00', 1, 0, 2], ['09:30', 1, 1, 2]]],
    ['two close starts make one block in week mode', ['09:00', '09:30'], 'week', [['09:00', 2, 0, 1]]],
    ['an hour apart is a new cluster', ['09:00', '10:00'], 'week', [['09:00', 1, 0, 1], ['10:00', 1, 0, 1]]],
    // 09:00–09:50 and 09:50–10:40 chain: each start is less than an hour after the previous one
    ['clusters chain through the previous start', ['09:00', '09:50', '10:40'], 'day', [['09:00', 3, 0, 1]]],
    ['a lone item fills its column', ['14:00'], 'day', [['14:00', 1, 0, 1]]],
    ['no items, no blocks', [], 'week', []],
  ])('%s', (_name, times, mode, blocks) => {
    expect(shape(times, mode)).toEqual(blocks);
  });

  it('counts an all-day item as starting at midnight', () => {
    const blocks = dayLanes([at('00:00', false), at('00:40')], 'day');
    expect(blocks.map((b) => [b.index, b.lanes])).toEqual([[0, 2], [1, 2]]);
  });
});
