// The board's drop state and its handlers for cells, header buttons and day columns. A
// repeating item has no drop target; on a day column the pointer's height picks the minute.
// The handlers read the drag as it is now, not as it was at the last render: a drag-over may
// follow its drag-start before the page renders again.
import { useEffect, useState } from 'preact/hooks';
import { dropMinute, pointerMinute } from './snapping';
import type { PlannerDrag } from './state';

export interface BoardDrop {
  day: string;
  minute?: number;
}

export type BoardDropHandler = (event: DragEvent, day: string, minute?: number) => void;

function isAllDay(drag: PlannerDrag): boolean {
  return !drag.value.hasTime && drag.value.day !== null;
}

// The first slot's height is one hour of the column.
export function columnMinute(event: { clientY: number }, column: HTMLElement): number {
  const top = column.getBoundingClientRect().top;
  const slot = column.querySelector<HTMLElement>('.slot');
  const height = slot?.getBoundingClientRect().height || 1;
  return pointerMinute(event.clientY, top, height);
}

export function dropTarget(drag: PlannerDrag | null, event: DragEvent, day: string, column?: HTMLElement): BoardDrop | null {
  if (!drag || drag.value.recurrence !== 'none') return null;
  if (!column || isAllDay(drag)) return { day };
  const minute = dropMinute(columnMinute(event, column), drag.grab);
  return minute === null ? null : { day, minute };
}

export function useBoardDrop(drag: PlannerDrag | null, current: () => PlannerDrag | null, moveToDate: BoardDropHandler) {
  const [drop, setDrop] = useState<BoardDrop | null>(null);
  useEffect(() => {
    if (!drag) setDrop(null);
  }, [drag]);

  // `withMinute`: the element is a day column.
  const handlers = (day: string, withMinute: boolean) => ({
    onDragOver: (event: DragEvent) => {
      const target = dropTarget(current(), event, day, withMinute ? (event.currentTarget as HTMLElement) : undefined);
      if (!target) {
        setDrop(null);
        return;
      }
      event.preventDefault();
      if (event.dataTransfer) event.dataTransfer.dropEffect = 'move';
      setDrop((current) => (current?.day === target.day && current.minute === target.minute ? current : target));
    },
    onDragLeave: (event: DragEvent) => {
      const holder = event.currentTarget as HTMLElement;
      const next = event.relatedTarget as Node | null;
      if (next && holder.contains(next)) return;
      setDrop((current) => (current?.day === day ? null : current));
    },
    onDrop: (event: DragEvent) => {
      const target = dropTarget(current(), event, day, withMinute ? (event.currentTarget as HTMLElement) : undefined);
      setDrop(null);
      if (target) moveToDate(event, target.day, target.minute);
    },
  });

  return { drop, handlers };
}
