// Where a drag lands on a day column: the pointer's minute, the grab taken when a timed block
// starts to move, and the quarter-hour snapping. A start within 7.5 minutes of where it was
// stays exactly there, so a sideways drag never nudges the time.

export interface Grab {
  minute: number; // the block's start, minutes since midnight
  offset: number; // how far below that start the pointer took hold of it
}

const LAST_QUARTER = 1425; // 23:45

export function pointerMinute(clientY: number, columnTop: number, slotHeight: number): number {
  return ((clientY - columnTop) * 60) / slotHeight;
}

export function grabOf(startHours: number, pointer: number): Grab {
  const minute = Math.round(startHours * 60);
  return { minute, offset: pointer - minute };
}

// The minute a drop at `pointer` means, or null outside the day.
export function dropMinute(pointer: number, grab?: Grab): number | null {
  if (!(pointer >= 0 && pointer < 1440)) return null;
  const n = grab ? pointer - grab.offset : pointer;
  if (grab && Math.abs(n - grab.minute) < 7.5) return grab.minute;
  // Math.round rounds halves upwards, also below zero.
  return Math.min(LAST_QUARTER, Math.max(0, Math.round(n / 15) * 15));
}

// Where the day and week views scroll: 1.65 hour rows above the focus hour, 10:00 by default.
export function scrollOffset(focusAt: string, hourHeight: number | undefined): number {
  const h = hourHeight ?? 70;
  const hour = focusAt ? Math.floor(Number(focusAt.slice(11, 13))) : 10;
  return Math.max(0, h * (hour - 1.65));
}
