// The input benches' rows: per input the medians (and 90th percentiles) of the frame and idle
// times at 100 and 10,000 records, the ratios of the medians, and whether the 10,000 figure is
// within its goal: frame within max(50 ms, 2x the 100 figure), idle within max(100 ms, 2x).
import { appendFileSync } from 'node:fs';
import type { Sample } from './page-probe';
import { figures } from './turns';

export interface InputRow {
  name: string;
  small: Sample[];
  large: Sample[];
  failure?: string;
  // Samples (of the 100 page, of the 10,000 one) taken on a page that had not come to rest.
  unrested?: [number, number];
}

const FLOOR = { frame: 50, idle: 100 } as const;

// An idle time of Infinity is a page that did not rest within the probe's limit.
const ms = (value: number) => (value === Infinity ? 'no rest' : value >= 100 ? value.toFixed(0) : value.toFixed(1));

export function goalOf(kind: keyof typeof FLOOR, small: number): number {
  return Math.max(FLOOR[kind], 2 * small);
}

function cells(row: InputRow, kind: keyof typeof FLOOR): string[] {
  if (row.small.length === 0 || row.large.length === 0) return ['', '', '', '', ''];
  const small = figures(row.small.map((sample) => sample[kind]));
  const large = figures(row.large.map((sample) => sample[kind]));
  const goal = goalOf(kind, small.median);
  return [
    `${ms(small.median)} (${ms(small.p90)})`,
    `${ms(large.median)} (${ms(large.p90)})`,
    large.median === Infinity || small.median === Infinity ? '-' : `${(large.median / Math.max(small.median, 0.1)).toFixed(1)}x`,
    `${ms(goal)}`,
    large.median <= goal ? 'met' : 'NOT met',
  ];
}

// `sizes`: the two pages' record counts as the columns name them.
export function printInputRows(title: string, [small, large]: [string, string], rows: InputRow[]): void {
  const head = ['input', `${small} frame`, `${large} frame`, 'ratio', 'goal', '', `${small} idle`, `${large} idle`, 'ratio', 'goal', ''];
  const body = rows.map((row) =>
    row.failure ? [row.name, `failed: ${row.failure}`] : [row.name, ...cells(row, 'frame'), ...cells(row, 'idle')],
  );
  const widths = head.map((cell, n) => Math.max(cell.length, ...body.filter((line) => line.length > 2).map((line) => line[n]!.length)));
  const line = (cellsOf: string[]) =>
    cellsOf
      .map((cell, n) => (n === 0 || cellsOf.length === 2 ? cell.padEnd(widths[n]!) : cell.padStart(widths[n]!)))
      .join('  ')
      .trimEnd();
  const met = rows.flatMap((row) => (row.failure ? [] : [cells(row, 'frame')[4], cells(row, 'idle')[4]])).filter((cell) => cell !== '');
  const lines = [
    `== ${title} ==`,
    `ms, median (90th percentile); goal: frame within max(50, 2x the ${small} figure), idle within max(100, 2x)`,
    'idle leaves out its 300 ms quiet window; "no rest": the main thread still had gaps over 16 ms 5 s after the frame',
    line(head),
    ...body.map(line),
    `goals met: ${met.filter((cell) => cell === 'met').length} of ${met.length}`,
    ...rows.flatMap((row) => {
      const [a, b] = row.unrested ?? [0, 0];
      return a + b === 0 ? [] : [`  ${row.name}: the page had not rested before the input in ${a} (${small}) and ${b} (${large}) of ${row.small.length} samples`];
    }),
  ];
  const out = process.env.PAGE_BENCH_OUT;
  if (out) appendFileSync(out, `${lines.join('\n')}\n`);
  else process.stdout.write(`\n${lines.join('\n')}\n`);
}
