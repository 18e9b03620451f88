// The task list's completion meter and its celebration burst. `celebrate` places eight rays at
// the centre of a rectangle in window coordinates; the style sheet animates them.
import { Check, Sparkle } from 'lucide-preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import type { Meter } from './planner';

const RAYS = Array.from({ length: 8 }, (_, k) => 12 + 45 * k);
const BURST_MS = 700;

const prefersReducedMotion = () =>
  typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;

// `slot` holds the meter while it is shown, so that a completion can tell whether the meter it
// saw is still the one on screen.
export function CompletionMeter(props: { completed: number; total: number; label: string; slot?: { current: Meter | null } }) {
    const { completed, total, label, slot } = props;
    const [burst, setBurst] = useState<{ x: number; y: number; key: number } | null>(null);
    const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
    const meter = useRef<Meter | null>(null);
    if (!meter.current) {
      meter.current = {
        celebrate(rect: DOMRect) {
          if (prefersReducedMotion() || rect.width === 0 || rect.height === 0) return;
          setBurst({ x: rect.left + rect.width / 2, y: rect.top + rect.height / 2, key: Date.now() });
          clearTimeout(timer.current);
          timer.current = setTimeout(() => setBurst(null), BURST_MS);
        },
      };
    }
    useEffect(() => {
      if (slot) slot.current = meter.current;
      return () => {
        clearTimeout(timer.current);
        if (slot && slot.current === meter.current) slot.current = null;
      };
    }, [slot]);
    const percent = total > 0 ? (100 * completed) / total : 0;
    return (
      <div class="meter">
        <div
          class="progress"
          role="progressbar"
          aria-label={label}
          aria-valuemin={0}
          aria-valuemax={total}
          aria-valuenow={completed}
          aria-valuetext={`${completed}/${total}`}
        >
          <span class="fill" style={{ width: `${percent}%` }}>
            {completed > 0 && <Sparkle aria-hidden="true" class="sparkle" />}
          </span>
        </div>
        <span class={completed === total ? 'score full' : 'score'}>
          <Check aria-hidden="true" />
          {completed}/{total}
        </span>
        {burst && (
          <span key={burst.key} class="burst" aria-hidden="true" style={{ left: `${burst.x}px`, top: `${burst.y}px` }}>
            <span class="ring" />
            {RAYS.map((angle, k) => (
              <span key={k} class={k % 2 ? 'ray short' : 'ray'} style={{ '--angle': `${angle}deg` }} />
            ))}
          </span>
        )}
      </div>
    );
}
