// The search panel (panel kind `search`): every event and task whose title holds the query,
// in `when` order with undated items last.
import { useShell } from '../shell/services';
import { byWhen } from './dates';
import { usePlanner } from './planner';

const value = (event: Event) => (event.currentTarget as HTMLInputElement).value;

export function SearchPanel() {
  const { t, busy, closePanel } = useShell();
  const planner = usePlanner();
  const query = planner.query.trim().toLowerCase();
  const results = planner.rows.filter((row) => row.item.title.toLowerCase().includes(query)).sort(byWhen);
  return (
    <div class="search-panel">
      <input
        type="search"
        aria-label={t('Search events and tasks')}
        placeholder={t('Search')}
        value={planner.query}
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
      <div class="results">
        {results.length === 0 ? (
          <p class="empty">{t('No results.')}</p>
        ) : (
          results.map((row) => (
            <button key={row.id} type="button" class={`item-row ${row.item.group}`} onClick={() => planner.openItem(row)}>
              <span class="dot" aria-hidden="true" />
              <span class="row-main" dir="auto">{row.item.title}</span>
              <span class="time">{row.item.when === null ? t('Task') : row.item.when.replace('T', ' ')}</span>
            </button>
          ))
        )}
      </div>
    </div>
  );
}
