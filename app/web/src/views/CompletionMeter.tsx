// The task list's completion meter. `celebrate` shows the theme's burst at the centre of a
// rectangle in window coordinates (nothing with reduced motion or an empty rectangle).
import { Check, Sparkle } from 'lucide-preact';
import { useEffect, useRef } from 'preact/hooks';
import { celebrateAt } from '../theme/burst/burst';
import type { Meter } from './planner';

// `slot` holds the meter while it is shown, so that a completion can tell whether the meter it
// saw is still the one on screen.
export function CompletionMeter(props: { completed: number; total: number; label: string; slot?: { current: Meter | null } }) {
    const { completed, total, label, slot } = props;
    const meter = useRef<Meter | null>(null);
    meter.current ??= { celebrate: (rect: DOMRect) => void celebrateAt(rect) };
    useEffect(() => {
      if (slot) slot.current = meter.current;
      return () => {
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
      </div>
    );
}
