// The search panel (panel kind `search`): every event and task whose title holds the query,
// in `when` order with undated items last. The query lives in the planner's store, so a key
// re-renders this panel only; the results mount the rows in view (shell/WindowedList.tsx).
import { memo } from 'preact/compat';
import { useCallback, useMemo, useRef } from 'preact/hooks';
import type { ItemRow } from '../model';
import { useShell } from '../shell/services';
import { useStoreValue } from '../shell/value-store';
import { WindowedList } from '../shell/WindowedList';
import { byWhen } from './dates';
import { usePlanner } from './planner';

const value = (event: Event) => (event.currentTarget as HTMLInputElement).value;

export function SearchPanel() {
  const { t, busy, closePanel } = useShell();
  const planner = usePlanner();
  const typed = useStoreValue(planner.query);
  const query = typed.trim().toLowerCase();
  const results = useMemo(
    () => planner.rows.filter((row) => row.item.title.toLowerCase().includes(query)).sort(byWhen),
    [planner.rows, query],
  );
  const scroller = useRef<HTMLDivElement>(null);
  const keyOf = useCallback((index: number) => results[index]!.id, [results]);
  const { openItem } = planner;
  return (
    <div class="search-panel">
      <input
        type="search"
        aria-label={t('Search events and tasks')}
        placeholder={t('Search')}
        value={typed}
        onInput={(event) => planner.setQuery(value(event))}
        // A search field would take Escape to clear itself; here it closes the panel as
        // everywhere else in the dialog, and like everywhere else not while an action runs.
        onKeyDown={(event) => {
          if (event.key === 'Escape') {
            event.preventDefault();
            if (!busy) closePanel();
          }
        }}
      />
      <div class="results" ref={scroller}>
        {results.length === 0 ? (
          <p class="empty">{t('No results.')}</p>
        ) : (
          <WindowedList
            class="result-rows"
            count={results.length}
            keyOf={keyOf}
            scroller={scroller}
            estimate={46}
            gap={6}
            row={(index, shift) => {
              const row = results[index]!;
              return <SearchResult key={row.id} row={row} shift={shift} t={t} open={openItem} />;
            }}
          />
        )}
      </div>
    </div>
  );
}

interface ResultProps {
  row: ItemRow;
  shift: number;
  t: (key: string) => string;
  open: (row: ItemRow) => void;
}

const SearchResult = memo(function SearchResult({ row, shift, t, open }: ResultProps) {
  return (
    <button
      type="button"
      class={`item-row ${row.item.group}`}
      style={shift ? { marginTop: `${shift}px` } : undefined}
      onClick={() => open(row)}
    >
      <span class="dot" aria-hidden="true" />
      <span class="row-main" dir="auto">{row.item.title}</span>
      <span class="time">{row.item.when === null ? t('Task') : row.item.when.replace('T', ' ')}</span>
    </button>
  );
});
