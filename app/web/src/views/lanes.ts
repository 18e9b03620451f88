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

// Start in hours; an all-day item starts at midnight.
export function startHours(row: ItemRow): number {
  const when = row.item.when;
  if (!row.item.hasTime || when === null) return 0;
  return Number(when.slice(11, 13)) + Number(when.slice(14, 16)) / 60;
}

// `occurrences` in `when` order, as occurrencesOn gives them.
export function dayLanes(occurrences: ItemRow[], mode: BoardMode): Block[] {
  const clusters: ItemRow[][] = [];
  let previous = 0;
  for (const row of occurrences) {
    const start = startHours(row);
    if (clusters.length === 0 || start - previous >= 1) clusters.push([row]);
    else clusters[clusters.length - 1]!.push(row);
    previous = start;
  }
  return clusters.flatMap((cluster): Block[] =>
    cluster.length > 2 || (cluster.length === 2 && mode === 'week')
      ? [{ row: cluster[0]!, count: cluster.length, index: 0, lanes: 1 }]
      : cluster.map((row, index) => ({ row, count: 1, index, lanes: cluster.length })),
  );
}
