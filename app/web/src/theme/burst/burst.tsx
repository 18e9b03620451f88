// The celebration burst of a completed task: a ring and eight rays drawn at a point of the
// window, animated by the style sheet for half a second. `celebrateAt` places one for a
// rectangle and removes it again; it shows nothing when the user prefers reduced motion or
// the rectangle is empty.
import { render } from 'preact';

export const BURST_RAYS = 8;
export const BURST_MS = 500;

// Ray k is turned 12 degrees plus 45 degrees for each step round the ring.
export const burstAngles: readonly number[] = Array.from({ length: BURST_RAYS }, (_, k) => 12 + 45 * k);

export function CelebrationBurst({ x, y }: { x: number; y: number }) {
  return (
    <div class="burst" style={{ left: `${x}px`, top: `${y}px` }} aria-hidden="true">
      <span class="burst-ring" />
      {burstAngles.map((angle, k) => (
        <span class={k % 2 ? 'burst-ray short' : 'burst-ray'} style={{ '--angle': `${angle}deg` }} />
      ))}
    </div>
  );
}

export interface BurstRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export function prefersReducedMotion(view: Pick<Window, 'matchMedia'> | undefined = globalThis.window): boolean {
  return !!view?.matchMedia?.('(prefers-reduced-motion: reduce)').matches;
}

// The point a burst is centred on, or null when none may be shown.
export function burstCentre(rect: BurstRect, reducedMotion: boolean): { x: number; y: number } | null {
  if (reducedMotion || !(rect.width > 0) || !(rect.height > 0)) return null;
  return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
}

export function celebrateAt(rect: BurstRect, host: HTMLElement = document.body): boolean {
  const centre = burstCentre(rect, prefersReducedMotion());
  if (!centre) return false;
  const holder = host.ownerDocument.createElement('div');
  holder.className = 'burst-layer';
  host.appendChild(holder);
  render(<CelebrationBurst x={centre.x} y={centre.y} />, holder);
  // A little longer than the animation, so the last frame is not cut off.
  setTimeout(() => {
    render(null, holder);
    holder.remove();
  }, BURST_MS + 100);
  return true;
}
