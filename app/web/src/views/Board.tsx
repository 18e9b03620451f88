// The calendar board: the toolbar and the view of the current mode. Its properties
// (board-props.ts) are the board's interface to the main component.
import { ChevronLeft, ChevronRight, List, Plus } from 'lucide-preact';
import { useMemo } from 'preact/hooks';
import { dateFormat } from '../i18n';
import { useShell } from '../shell/services';
import { addDays, addMonths, dateKey, daysFrom, monthGrid, weekStart } from './dates';
import type { BoardProps, ShownDay } from './board-props';
import { useBoardDrop } from './boardDrop';
import type { BoardMode } from './lanes';
import { ListView } from './ListView';
import { dayBlocks, dayOccurrenceCount, dayOccurrences, firstOccurrences } from './occurrences';
import { MONTH_STRIPS, MonthView } from './MonthView';
import { usePlanner } from './planner';
import { WeekView } from './WeekView';

const MODES: [BoardMode, string][] = [
  ['day', 'Day'],
  ['week', 'Week'],
  ['month', 'Month'],
];

export function Board(props: BoardProps) {
  const { t } = useShell();
  const { mode, selected, rows } = props;
  const { dragRef } = usePlanner();
  const { drop, handlers } = useBoardDrop(props.drag, () => dragRef.current, props.moveToDate);

  const selectedKey = dateKey(selected);
  const days = useMemo((): ShownDay[] => {
    const dates = mode === 'week' ? daysFrom(weekStart(selected), 7) : mode === 'month' ? monthGrid(selected) : [selected];
    return dates.map((date) => {
      const key = dateKey(date);
      if (mode === 'month') {
        return { date, key, items: firstOccurrences(rows, key, MONTH_STRIPS), count: dayOccurrenceCount(rows, key), blocks: [] };
      }
      if (mode === 'agenda') {
        const items = dayOccurrences(rows, key);
        return { date, key, items, count: items.length, blocks: [] };
      }
      const blocks = dayBlocks(rows, key, mode);
      return { date, key, items: [], count: blocks.reduce((sum, block) => sum + block.count, 0), blocks };
    });
  }, [rows, mode, selectedKey]);

  const step = (direction: 1 | -1) =>
    props.setSelected(
      mode === 'month' ? addMonths(selected, direction) : addDays(selected, direction * (mode === 'week' ? 7 : 1)),
    );
  const heading = dateFormat(props.locale, { month: 'long', year: 'numeric' }).format(selected);

  return (
    <section class="board" aria-label={t('Calendar')}>
      <div class="toolbar board-toolbar">
        <h2>{heading}</h2>
        <div class="board-steps">
          <button type="button" class="icon" aria-label={t('Previous')} title={t('Previous')} onClick={() => step(-1)}>
            <ChevronLeft aria-hidden="true" class="flip" />
          </button>
          <button type="button" class="icon" aria-label={t('Next')} title={t('Next')} onClick={() => step(1)}>
            <ChevronRight aria-hidden="true" class="flip" />
          </button>
          <button
            type="button"
            class="plain today"
            onClick={() => {
              props.setSelected(props.now);
              if (mode === 'agenda') props.setMode('day');
            }}
          >
            {t('Today')}
          </button>
        </div>
        <div class="segments" role="group">
          {MODES.map(([key, label]) => (
            <button
              key={key}
              type="button"
              class={mode === key ? 'active' : undefined}
              aria-pressed={mode === key}
              onClick={() => props.setMode(key)}
            >
              {t(label)}
            </button>
          ))}
          <button
            type="button"
            class={mode === 'agenda' ? 'icon active' : 'icon'}
            aria-pressed={mode === 'agenda'}
            aria-label={t('List')}
            title={t('List')}
            onClick={() => props.setMode('agenda')}
          >
            <List aria-hidden="true" />
          </button>
        </div>
        <button type="button" class="primary add" title={t('New event')} onClick={() => props.add(selected, '10:00')}>
          <Plus aria-hidden="true" />
          <span>{t('New event')}</span>
        </button>
      </div>
      {mode === 'month' ? (
        <MonthView board={props} days={days} drop={drop} handlers={handlers} />
      ) : mode === 'agenda' ? (
        <ListView board={props} day={days[0]!} />
      ) : (
        <WeekView board={props} days={days} drop={drop} handlers={handlers} />
      )}
    </section>
  );
}
