// The voice line's twelve waves, computed once: 181 points each across a 720-wide box,
// fading to the middle line at both ends.
export const WAVE_COUNT = 12;
export const WAVE_POINTS = 181;

export function wavePoints(t: number): string {
  const points: string[] = [];
  for (let n = 0; n < WAVE_POINTS; n++) {
    const x = 4 * n;
    const envelope = Math.sin((Math.PI * n) / 180) ** 2;
    const y = 74 + (29 * Math.sin(x / 29 + 0.21 * t) + 16 * Math.cos(x / 59 + 0.16 * t)) * envelope;
    points.push(`${x},${y.toFixed(1)}`);
  }
  return points.join(' ');
}

export const WAVES: readonly string[] = Array.from({ length: WAVE_COUNT }, (_, t) => wavePoints(t));
