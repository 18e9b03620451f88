// The month view: six weeks of cells, each with its day number, the first two occurrences as
// strips and a "+N" button for the rest. Every cell is a drop target without a minute.
import { weekdayNames } from '../i18n';
import { useShell } from '../shell/services';
import type { BoardProps, ShownDay } from './board-props';
import type { BoardDrop, useBoardDrop } from './boardDrop';
import { dateKey } from './dates';
import { timeLabel } from './groups';

// Occurrences shown as strips in a cell; a "+N" button stands for the rest.
export const MONTH_STRIPS = 2;

export function MonthView(props: {
  board: BoardProps;
  days: ShownDay[];
  drop: BoardDrop | null;
  handlers: ReturnType<typeof useBoardDrop>['handlers'];
}) {
  const { t, locale } = useShell();
  const { board, days, drop, handlers } = props;
  const names = weekdayNames(locale, 'short');
  const today = dateKey(board.now);
  const selectedKey = dateKey(board.selected);
  const month = board.selected.getMonth();
  return (
    <div class="month-board">
      {names.map((name) => (
        <div key={name} class="weekday">
          {name}
        </div>
      ))}
      {/* Cells are keyed by their place, so that stepping on updates them in place. */}
      {days.map(({ date, key, items, count }, place) => {
        const classes = ['cell', date.getMonth() !== month && 'muted', key === selectedKey && 'selected', drop?.day === key && 'drop-date'];
        return (
          <div key={place} role="group" class={classes.filter(Boolean).join(' ')} {...handlers(key, false)}>
            <button
              type="button"
              class={key === today ? 'daynum todaynum' : 'daynum'}
              aria-label={key}
              onClick={() => {
                board.setSelected(date);
                board.setMode('day');
              }}
            >
              {date.getDate()}
            </button>
            {items.slice(0, MONTH_STRIPS).map((row) => {
              const draggable = row.item.recurrence === 'none';
              const strip = ['strip', row.item.group, board.drag?.id === row.id && 'dragging'];
              return (
                <button
                  key={row.id}
                  type="button"
                  class={strip.filter(Boolean).join(' ')}
                  title={row.item.title}
                  draggable={draggable}
                  onDragStart={(event) => (draggable ? board.startDrag(event, row) : event.preventDefault())}
                  onDragEnd={board.endDrag}
                  onClick={() => board.edit(row)}
                >
                  <span class="time">{timeLabel(row, t)}</span>
                  <span class="strip-title" dir="auto">{row.item.title}</span>
                </button>
              );
            })}
            {count > MONTH_STRIPS && (
              <button
                type="button"
                class="more"
                dir="ltr"
                onClick={() => {
                  board.setSelected(date);
                  board.setMode('agenda');
                }}
              >
                +{count - MONTH_STRIPS}
              </button>
            )}
          </div>
        );
      })}
    </div>
  );
}
