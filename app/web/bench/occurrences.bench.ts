// The model's share of a week or month render at 10,000 events and tasks (a tenth of them
// repeating): the occurrences of 7 new days, and the first two and the count of 42, read from
// the index of the rows, against the scan of every row for each day that the index replaces. Beside them the index itself,
// made once per change of rows, against making the rows.
import { freeze } from 'immer';
import { afterAll, it } from 'vitest';
import { indexOccurrences, itemRows, occurrencesOn, type ItemRow } from '../src/model';
import { printRows, takeTurns, timed, type Row } from './turns';
import { aroundToday, workspaceOf } from './workspaces';

const ROUNDS = Number(process.env.PAGE_BENCH_ROUNDS ?? 30);
const rows: Row[] = [];
afterAll(() => printRows('occurrences, 10,000 events and tasks', 'the scan of every row per day', rows));

const DAY = 86_400_000;
const daysFrom = (start: number, count: number) => Array.from({ length: count }, (_, i) => new Date(start + i * DAY).toISOString().slice(0, 10));

it('reads days', async () => {
  const start = aroundToday();
  const workspace = freeze(workspaceOf(10_000, 'UTC', start), true);
  const all: ItemRow[] = itemRows(workspace);
  const index = indexOccurrences(all);
  // A new stretch of days each time, as stepping on with "Next" gives.
  let offset = 0;
  const next = (count: number) => daysFrom(start + 182 * DAY + (offset++ % 60) * count * DAY, count);
  rows.push(
    await takeTurns(
      'a week: 7 days, every occurrence',
      ROUNDS,
      timed(() => next(7).forEach((day) => index.on(day))),
      timed(() => next(7).forEach((day) => occurrencesOn(all, day))),
    ),
  );
  // The month view shows two occurrences of each day and the number of the others.
  rows.push(
    await takeTurns(
      'a month: 42 days, the first two and the count',
      ROUNDS,
      timed(() => next(42).forEach((day) => [index.on(day, 2), index.count(day)])),
      timed(() => next(42).forEach((day) => occurrencesOn(all, day))),
    ),
  );
  rows.push(
    await takeTurns(
      'the index, made once per change of rows (anchor: the rows, kept per record)',
      ROUNDS,
      timed(() => indexOccurrences(all)),
      timed(() => itemRows(workspace)),
    ),
  );
});
