// The sidebar's month overview and the "My calendars" group filters. The overview's days
// take drops too (also of undated tasks, which then get that date at 10:00).
import { Check, ChevronLeft, ChevronRight } from 'lucide-preact';
import { useMemo } from 'preact/hooks';
import { dateFormat, weekdayNames } from '../i18n';
import type { Group } from '../model';
import { useShell } from '../shell/services';
import { addMonths, dateKey, monthGrid } from './dates';
import { GROUP_LABELS, GROUPS } from './groups';
import { dayOccurrenceCount, firstOccurrences } from './occurrences';
import { usePlanner } from './planner';

export function MonthOverview() {
  const { t, locale } = useShell();
  const planner = usePlanner();
  const { selected, visible } = planner;
  const selectedKey = dateKey(selected);
  // The grid depends on the month only.
  const monthKey = selectedKey.slice(0, 7);
  const days = useMemo(
    () =>
      monthGrid(selected).map((date) => {
        const key = dateKey(date);
        return { date, key, marked: dayOccurrenceCount(visible, key) > 0 };
      }),
    [visible, monthKey],
  );
  const month = selected.getMonth();
  const names = weekdayNames(locale, 'narrow');
  const heading = dateFormat(locale, { month: 'long', year: 'numeric' }).format(selected);
  const stepMonth = (n: number) => {
    planner.setSelected(addMonths(selected, n));
    planner.setTab('calendar');
  };

  return (
    <div class="mini">
      <div class="mini-head">
        <h3>{heading}</h3>
        <button type="button" class="icon" aria-label={t('Previous month')} title={t('Previous month')} onClick={() => stepMonth(-1)}>
          <ChevronLeft aria-hidden="true" class="flip" />
        </button>
        <button type="button" class="icon" aria-label={t('Next month')} title={t('Next month')} onClick={() => stepMonth(1)}>
          <ChevronRight aria-hidden="true" class="flip" />
        </button>
      </div>
      <div class="mini-grid">
        {names.map((name, n) => (
          <span key={n} class="weekday" aria-hidden="true">
            {name}
          </span>
        ))}
        {days.map(({ date, key, marked }, place) => {
          const classes = [
            date.getMonth() !== month && 'out',
            key === planner.today && 'todaynum',
            key === selectedKey && 'picked',
            marked && 'marked',
            planner.overviewDrop === key && 'drop-date',
          ];
          return (
            <button
              key={place}
              type="button"
              class={classes.filter(Boolean).join(' ') || undefined}
              aria-label={key}
              onClick={() => {
                planner.setSelected(date);
                planner.setTab('calendar');
                planner.setMode('day');
                planner.setFocusAt(firstOccurrences(visible, key, 1)[0]?.item.when ?? '');
              }}
              onDragOver={(event) => {
                const drag = planner.dragRef.current;
                if (!drag || drag.value.recurrence !== 'none') return;
                event.preventDefault();
                if (event.dataTransfer) event.dataTransfer.dropEffect = 'move';
                if (planner.overviewDrop !== key) planner.setOverviewDrop(key);
              }}
              onDragLeave={(event) => {
                const next = event.relatedTarget as Node | null;
                if (next && (event.currentTarget as HTMLElement).contains(next)) return;
                planner.setOverviewDrop('');
              }}
              onDrop={(event) => void planner.dropOnDate(event, key, undefined, true)}
            >
              {date.getDate()}
            </button>
          );
        })}
      </div>
    </div>
  );
}

export function GroupFilters() {
  const { t } = useShell();
  const planner = usePlanner();
  const toggle = (group: Group) => {
    planner.setTab('calendar');
    planner.setHidden((hidden) => (hidden.includes(group) ? hidden.filter((g) => g !== group) : [...hidden, group]));
  };
  return (
    <div class="calendars">
      <h3>{t('My calendars')}</h3>
      {GROUPS.map((group) => {
        const shown = !planner.hidden.includes(group);
        return (
          <button
            key={group}
            type="button"
            class={shown ? group : `${group} off`}
            aria-pressed={shown}
            onClick={() => toggle(group)}
          >
            <span class="swatch" aria-hidden="true">
              {shown && <Check />}
            </span>
            <span>{t(GROUP_LABELS[group])}</span>
          </button>
        );
      })}
    </div>
  );
}
