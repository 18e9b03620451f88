// The blocks of one day in the day and week views. Items whose starts lie less than an hour
// apart chain into a cluster; a crowded cluster becomes one block standing for all of them.
import type { ItemRow } from '../model';

export type BoardMode = 'day' | 'week' | 'month' | 'agenda';

export interface Block {
  row: ItemRow;
  count: number;
  index: number;
  lanes: number;
}

// Start in hours of an occurrence whose `when` is `when`; an all-day item starts at midnight.
export function startHoursAt(hasTime: boolean, when: string | null): number {
  if (!hasTime || when === null) return 0;
  return Number(when.slice(11, 13)) + Number(when.slice(14, 16)) / 60;
}

export const startHours = (row: ItemRow): number => startHoursAt(row.item.hasTime, row.item.when);

// Builds the blocks from occurrences added in `when` order. A cluster keeps only its first two
// occurrences and its count, and `rowOf` makes the rows of the blocks alone, so a crowded day
// copies none of the occurrences a block stands for.
export function laneBuilder<T>(mode: BoardMode, rowOf: (occurrence: T) => ItemRow) {
  const clusters: { first: T[]; count: number }[] = [];
  let previous = 0;
  return {
    add(occurrence: T, start: number) {
      const last = clusters[clusters.length - 1];
      if (!last || start - previous >= 1) clusters.push({ first: [occurrence], count: 1 });
      else {
        last.count += 1;
        if (last.first.length < 2) last.first.push(occurrence);
      }
      previous = start;
    },
    blocks(): Block[] {
      return clusters.flatMap(({ first, count }): Block[] =>
        count > 2 || (count === 2 && mode === 'week')
          ? [{ row: rowOf(first[0]!), count, index: 0, lanes: 1 }]
          : first.map((occurrence, index) => ({ row: rowOf(occurrence), count: 1, index, lanes: count })),
      );
    },
  };
}

// `occurrences` in `when` order, as occurrencesOn gives them.
export function dayLanes(occurrences: ItemRow[], mode: BoardMode): Block[] {
  const lanes = laneBuilder(mode, (row: ItemRow) => row);
  for (const row of occurrences) lanes.add(row, startHours(row));
  return lanes.blocks();
}
