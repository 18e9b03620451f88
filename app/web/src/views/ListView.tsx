// The list view (`agenda`): the selected date's occurrences as rows.
import { Check, ChevronRight } from 'lucide-preact';
import { dateFormat } from '../i18n';
import { useShell } from '../shell/services';
import type { BoardProps, ShownDay } from './board-props';
import { timeLabel } from './groups';

export function ListView({ board, day }: { board: BoardProps; day: ShownDay }) {
  const { t, locale } = useShell();
  const heading = dateFormat(locale, { weekday: 'long', month: 'long', day: 'numeric' }).format(day.date);
  return (
    <div class="pane agenda">
      <h3>{heading}</h3>
      {day.items.length === 0 ? (
        <p class="empty">{t('No events on this day.')}</p>
      ) : (
        day.items.map((row) => {
          const draggable = row.item.recurrence === 'none';
          const classes = ['item-row', row.item.group, board.drag?.id === row.id && 'dragging'];
          return (
            <button
              key={row.id}
              type="button"
              class={classes.filter(Boolean).join(' ')}
              draggable={draggable}
              onDragStart={(event) => (draggable ? board.startDrag(event, row) : event.preventDefault())}
              onDragEnd={board.endDrag}
              onClick={() => board.edit(row)}
            >
              <span class="dot" aria-hidden="true" />
              <span class="time">{timeLabel(row, t)}</span>
              <span class="row-main" dir="auto">{row.item.title}</span>
              {row.item.done && <Check aria-hidden="true" class="check" />}
              <ChevronRight aria-hidden="true" class="flip" />
            </button>
          );
        })
      )}
    </div>
  );
}
