// The fewest `manualOrder` changes that make the task list read back in a wanted order. The
// list sorts by `manualOrder` (a missing one counts as −1, before every number) and then by
// the tie keys of `compareTasks`. Records are kept where the order allows it: a leading run of
// unordered tasks already in tie order, and a longest chain of ordered tasks whose numbers
// leave room for the tasks between them; every other task gets a new number, its position in
// the list where that fits between its kept neighbours, else numbers spread over the room.

import { MAX_ORDER } from './records';
import { compareTasks, type ItemRow } from './rows';

const isOrder = (value: unknown): value is number => Number.isInteger(value) && (value as number) >= 0 && (value as number) <= MAX_ORDER;

// Prefix maxima over ranks 1..size: the best chain ending at a rank, and where it ends.
class BestUpTo {
  private readonly weight: number[];
  private readonly end: number[];
  constructor(size: number) {
    this.weight = new Array<number>(size + 1).fill(0);
    this.end = new Array<number>(size + 1).fill(-1);
  }
  best(rank: number): [number, number] {
    let weight = 0;
    let end = -1;
    for (let i = rank; i > 0; i -= i & -i) {
      if (this.weight[i]! > weight) [weight, end] = [this.weight[i]!, this.end[i]!];
    }
    return [weight, end];
  }
  offer(rank: number, weight: number, end: number): void {
    for (let i = rank; i < this.weight.length; i += i & -i) {
      if (weight > this.weight[i]!) [this.weight[i], this.end[i]] = [weight, end];
    }
  }
}

// `wanted` is every task in the order the list must have. `keep` names tasks that should keep
// their number if at all possible (those in conflict). Answers the new number of each task
// whose number must change; the others stay as they are.
export function newOrders(wanted: readonly ItemRow[], keep: (id: string) => boolean = () => false): Map<string, number> {
  const count = wanted.length;
  const order = wanted.map((row) => row.item.manualOrder as unknown);

  // Unordered tasks that already stand in tie order at the top stay unordered.
  let unordered = 0;
  while (
    unordered < count && typeof order[unordered] !== 'number' &&
    (unordered === 0 || compareTasks(wanted[unordered - 1]!, wanted[unordered]!) < 0)
  ) {
    unordered += 1;
  }

  // Below them, ordered tasks a before b (positions i < j) can both stay when the j − i − 1
  // tasks between get distinct numbers between theirs: order(b) − j ≥ order(a) − i. So a
  // longest chain with non-decreasing order − position, within the room above the unordered
  // run and below the largest number. Tasks in conflict weigh more than all others together;
  // among chains as long, one whose numbers already are their positions is taken.
  const slack = (i: number) => (order[i] as number) - i;
  const candidates: number[] = [];
  for (let i = unordered; i < count; i++) {
    if (isOrder(order[i]) && slack(i) >= -unordered && slack(i) <= MAX_ORDER + 1 - count) candidates.push(i);
  }
  const ranks = [...new Set(candidates.map(slack))].sort((a, b) => a - b);
  const rankOf = new Map(ranks.map((value, i) => [value, i + 1]));
  const chains = new BestUpTo(ranks.length);
  const previous = new Map<number, number>();
  let best: [number, number] = [0, -1];
  for (const i of candidates) {
    const rank = rankOf.get(slack(i))!;
    const [weight, end] = chains.best(rank);
    const total = weight + (keep(wanted[i]!.id) ? (count + 1) ** 2 : count + 1 + (slack(i) === 0 ? 1 : 0));
    previous.set(i, end);
    chains.offer(rank, total, i);
    if (total > best[0]) best = [total, i];
  }
  const kept = new Set<number>();
  for (let i = best[1]; i >= 0; i = previous.get(i)!) kept.add(i);

  // Each run of changed tasks between kept ones takes numbers strictly between theirs.
  const changes = new Map<string, number>();
  let at = unordered;
  while (at < count) {
    if (kept.has(at)) {
      at += 1;
      continue;
    }
    const first = at;
    while (at < count && !kept.has(at)) at += 1;
    const size = at - first;
    const low = first > unordered ? (order[first - 1] as number) + 1 : 0;
    const high = at < count ? (order[at] as number) - 1 : MAX_ORDER;
    const bounded = at < count;
    for (let n = 0; n < size; n++) {
      let value: number;
      if (low <= first && first + size - 1 <= high) value = first + n;
      else if (!bounded) value = low + n;
      else value = low - 1 + Math.floor(((n + 1) * (high - low + 2)) / (size + 1));
      const row = wanted[first + n]!;
      if (row.item.manualOrder !== value) changes.set(row.id, value);
    }
  }
  return changes;
}
