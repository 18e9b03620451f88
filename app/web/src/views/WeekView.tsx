// The day and week views: a header of days, then a scrolling grid of 24 hour rows with one
// column per day holding the slots, the day's blocks (`dayBlocks`), the now line and the drop-time
// marker. Every position is measured in hour heights (`--hour`).
import { Clock } from 'lucide-preact';
import { useLayoutEffect, useRef } from 'preact/hooks';
import { weekdayNames } from '../i18n';
import { useShell } from '../shell/services';
import type { BoardProps, ShownDay } from './board-props';
import type { BoardDrop, useBoardDrop } from './boardDrop';
import { columnMinute } from './boardDrop';
import { dateKey, minuteText } from './dates';
import { timeLabel } from './groups';
import { startHours, type Block } from './lanes';
import { grabOf, scrollOffset } from './snapping';

const HOURS = Array.from({ length: 24 }, (_, hour) => hour);
const hourText = (hour: number) => `${String(hour).padStart(2, '0')}:00`;
const MAX_OFFSET = 23.82;

function deviceZone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone ?? '';
}

export function WeekView(props: {
  board: BoardProps;
  days: ShownDay[];
  drop: BoardDrop | null;
  handlers: ReturnType<typeof useBoardDrop>['handlers'];
}) {
  const { locale } = useShell();
  const { board, days, drop, handlers } = props;
  const scroller = useRef<HTMLDivElement>(null);
  const names = weekdayNames(locale, 'short');
  const today = dateKey(board.now);
  const selectedKey = dateKey(board.selected);
  const single = board.mode === 'day';

  useLayoutEffect(() => {
    const area = scroller.current;
    if (!area) return;
    const hour = area.querySelector<HTMLElement>('.hour');
    area.scrollTop = scrollOffset(board.focusAt, hour ? hour.getBoundingClientRect().height : undefined);
  }, [board.mode, board.focusAt]);

  const dayDrop = (key: string) => drop?.day === key && drop.minute === undefined;

  // Heads and columns are keyed by their place, not their date: stepping to the next week
  // then updates the same elements instead of making every slot of seven columns anew.
  return (
    <div class={single ? 'week single' : 'week'} style={{ '--days': days.length }}>
      <div class="week-head">
        <span class="zone" title={deviceZone()}>
          <Clock aria-hidden="true" />
        </span>
        {days.map(({ date, key }, place) => (
          <button
            key={place}
            type="button"
            class={['day-head', key === selectedKey && 'selected', key === today && 'current', dayDrop(key) && 'drop-date']
              .filter(Boolean)
              .join(' ')}
            aria-label={key}
            onClick={() => {
              board.setSelected(date);
              board.setMode(single ? 'agenda' : 'day');
            }}
            {...handlers(key, false)}
          >
            <span class="weekday">{names[date.getDay()]}</span>
            <span class="daynum">{date.getDate()}</span>
          </button>
        ))}
      </div>
      <div class="week-scroll" ref={scroller}>
        <div class="week-grid">
          <div class="axis" aria-hidden="true">
            {HOURS.map((hour) => (
              <div key={hour} class="hour">
                {hour > 0 && <span>{hourText(hour)}</span>}
              </div>
            ))}
          </div>
          {days.map((day, place) => (
            <DayColumn
              key={place}
              board={board}
              day={day}
              today={today}
              selected={day.key === selectedKey}
              drop={drop?.day === day.key ? drop : null}
              handlers={handlers(day.key, true)}
            />
          ))}
        </div>
      </div>
    </div>
  );
}

function DayColumn(props: {
  board: BoardProps;
  day: ShownDay;
  today: string;
  selected: boolean;
  drop: BoardDrop | null;
  handlers: ReturnType<ReturnType<typeof useBoardDrop>['handlers']>;
}) {
  const { t } = useShell();
  const { board, day, drop } = props;
  const now = board.now;
  const classes = ['day', props.selected && 'selected', drop && drop.minute === undefined && 'drop-date'];
  return (
    <div role="group" class={classes.filter(Boolean).join(' ')} aria-label={day.key} {...props.handlers}>
      {HOURS.map((hour) => (
        <button
          key={hour}
          type="button"
          class="slot"
          tabIndex={-1}
          aria-label={`${day.key} ${hourText(hour)}`}
          onClick={() => board.add(day.date, hourText(hour))}
        />
      ))}
      {day.blocks.map((block) => (
        <BlockButton key={`${block.row.id}-${block.index}`} board={board} day={day} block={block} t={t} />
      ))}
      {day.key === props.today && (
        <div class="now" aria-hidden="true" style={{ '--now': now.getHours() + now.getMinutes() / 60 }} />
      )}
      {drop && drop.minute !== undefined && (
        <div class="drop-time" aria-hidden="true" style={{ '--offset': drop.minute / 60 }}>
          <span>{minuteText(drop.minute)}</span>
        </div>
      )}
    </div>
  );
}

function BlockButton({ board, day, block, t }: { board: BoardProps; day: ShownDay; block: Block; t: (key: string) => string }) {
  const { row, count } = block;
  const start = startHours(row);
  const label = timeLabel(row, t);
  const draggable = count === 1 && row.item.recurrence === 'none';
  const classes = ['event', row.item.group, row.item.done && 'done', board.drag?.id === row.id && 'dragging'];
  return (
    <button
      type="button"
      class={classes.filter(Boolean).join(' ')}
      title={`${label} ${row.item.title}`}
      style={{ '--offset': Math.min(start, MAX_OFFSET), '--lanes': block.lanes, '--index': block.index }}
      draggable={draggable}
      onDragStart={(event) => {
        if (!draggable) {
          event.preventDefault();
          return;
        }
        const column = (event.currentTarget as HTMLElement).closest<HTMLElement>('.day');
        const grab = row.item.hasTime && column ? grabOf(start, columnMinute(event, column)) : undefined;
        board.startDrag(event, row, grab);
      }}
      onDragEnd={board.endDrag}
      onClick={() => {
        if (count > 1) {
          board.setSelected(day.date);
          board.setMode('agenda');
        } else board.edit(row);
      }}
    >
      <strong dir="auto">{row.item.title}</strong>
      <span class="time">
        {label}
        {/* Only "+K" is held left to right, so that in Arabic the dot still stands between it and the time. */}
        {count > 1 && (
          <>
            {' · '}
            <bdi class="more-count" dir="ltr">{`+${count - 1}`}</bdi>
          </>
        )}
      </span>
    </button>
  );
}
