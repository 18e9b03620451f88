// Measuring the project beside its anchor: the two run in turns (project, anchor, anchor,
// project, ...), so that a machine whose load swings slows both alike, and each row prints
// both medians, their 90th percentiles and the ratio of the medians.
import { appendFileSync } from 'node:fs';

export interface Figures {
  median: number;
  p90: number;
}

export interface Row {
  name: string;
  project: Figures;
  anchor: Figures;
}

export function figures(samples: number[]): Figures {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
  return { median: at(0.5), p90: at(0.9) };
}

// Each function answers the milliseconds of one sample (so a page can time itself).
export async function takeTurns(
  name: string,
  rounds: number,
  project: () => number | Promise<number>,
  anchor: () => number | Promise<number>,
  warmup = 3,
): Promise<Row> {
  for (let i = 0; i < warmup; i++) {
    await project();
    await anchor();
  }
  const mine: number[] = [];
  const theirs: number[] = [];
  for (let i = 0; i < rounds; i++) {
    if (i % 2 === 0) {
      mine.push(await project());
      theirs.push(await anchor());
    } else {
      theirs.push(await anchor());
      mine.push(await project());
    }
  }
  return { name, project: figures(mine), anchor: figures(theirs) };
}

// Times a synchronous function.
export const timed = (run: () => unknown) => (): number => {
  const start = performance.now();
  run();
  return performance.now() - start;
};

const ms = (value: number) => (value >= 100 ? value.toFixed(0) : value >= 10 ? value.toFixed(1) : value.toFixed(2));

export function printRows(title: string, anchorName: string, rows: Row[]): void {
  const width = Math.max(...rows.map((row) => row.name.length));
  const lines = [
    `== ${title} ==`,
    `${'row'.padEnd(width)}  project ms (p90)      anchor ms (p90)       ratio  (anchor: ${anchorName})`,
    ...rows.map(({ name, project, anchor }) =>
      [
        name.padEnd(width),
        `${ms(project.median)} (${ms(project.p90)})`.padEnd(20),
        `${ms(anchor.median)} (${ms(anchor.p90)})`.padEnd(20),
        `${(project.median / anchor.median).toFixed(2)}x`,
      ].join('  '),
    ),
  ];
  // bench/run-all.sh collects the rows in a file; run alone, they go to standard output.
  const out = process.env.PAGE_BENCH_OUT;
  if (out) appendFileSync(out, `${lines.join('\n')}\n`);
  else process.stdout.write(`\n${lines.join('\n')}\n`);
}
