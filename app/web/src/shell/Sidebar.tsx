// The sidebar: brand, search, the three tabs, the sync status button and the language menu.
// The month overview, the group filters and the update button are other screens' places.
import type { ComponentChildren } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { Calendar, ChevronRight, CloudCheck, CloudOff, Globe, ListChecks, NotebookPen, Search, TriangleAlert } from 'lucide-preact';
import { languageName, languageNames, menuSelection, type LanguageCode } from '../i18n';
import { rowChanges, type ItemRow, type Workspace } from '../model';
import { conflictsOf, pendingCount } from '../sync/status';
import { appMarkUrl } from '../theme/brand';
import { UpdateButton } from '../updates/UpdateButton';
import { usePlanner } from '../views/planner';
import { useShell, type TabKey } from './services';
import { effectiveLanguage } from './language';

const TAB_LABELS: Record<TabKey, string> = { calendar: 'Calendar', tasks: 'Tasks', notes: 'Notes' };
const TAB_ICONS = { calendar: Calendar, tasks: ListChecks, notes: NotebookPen };
const ORDER: TabKey[] = ['calendar', 'tasks', 'notes'];

// Counted once per rows array: the sidebar and the digest show it on every render.
// Kept per rows array; rows a commit brought forward count from the rows they came from.
const openCounts = new WeakMap<readonly ItemRow[], number>();
const isOpenTask = (row: ItemRow) => row.item.kind === 'todo' && !row.item.done;

export function openTaskCount(rows: ItemRow[]): number {
  let count = openCounts.get(rows);
  if (count !== undefined) return count;
  const change = rowChanges(rows);
  const previous = change && openCounts.get(change.from);
  count =
    previous === undefined
      ? rows.filter(isOpenTask).length
      : previous - change!.dropped.filter(isOpenTask).length + change!.changed.filter(({ row }) => isOpenTask(row)).length;
  if (Object.isFrozen(rows)) openCounts.set(rows, count);
  return count;
}

// What isSettled tells, from the counts kept per workspace instead of a walk over every entry.
const settledOnce = (workspace: Workspace) =>
  workspace.more !== true && workspace.flight.length === 0 && pendingCount(workspace) === 0 && conflictsOf(workspace).length === 0;

export function Sidebar(props: {
  tab: TabKey;
  onTab: (tab: TabKey) => void;
  onLanguage: (choice: string) => void;
  storedLanguage: string;
  calendars?: ComponentChildren;
}) {
  const shell = useShell();
  const { t, workspace, boot } = shell;
  const signedOut = boot.owner === 'local';
  const { rows } = usePlanner();
  const conflicts = shell.sync.conflicts.length > 0;
  const reachable = shell.sync.online;
  const syncOn = shell.sync.active;
  const mac = typeof navigator !== 'undefined' && /Mac/.test(navigator.platform);
  const selection = menuSelection(effectiveLanguage(workspace, props.storedLanguage), shell.locale);
  // Each language is named in its own script, so sizing the whole menu looks up fallback fonts
  // for half a dozen scripts: the first frame holds the current choice only, and the other
  // names follow once it is painted (effects run after the paint).
  const [allLanguages, setAllLanguages] = useState(false);
  useEffect(() => setAllLanguages(true), []);

  const syncTitle = conflicts ? 'Review conflict' : signedOut ? 'Sign in' : reachable ? 'Device sync' : 'Offline';
  const pending = shell.sync.pending;
  const syncLine = signedOut
    ? t('Local only')
    : syncOn
      ? shell.syncing
        ? t('Syncing')
        : settledOnce(workspace)
          ? t('Connected')
          : t('Pending · ') + pending
      : t('Sync off');
  const SyncIcon = conflicts ? TriangleAlert : reachable ? CloudCheck : CloudOff;

  return (
    <aside>
      <div class="brand">
        <img src={appMarkUrl} width={34} height={34} alt="" />
        <span class="brand-name">Mirabont</span>
      </div>
      <button type="button" class="search" aria-label={t('Search')} onClick={() => shell.openPanel('search')}>
        <Search aria-hidden="true" />
        <span>{t('Search')}</span>
        <kbd>{mac ? '⌘' : 'Ctrl'} K</kbd>
      </button>
      <nav aria-label={t('Menu')} style={{ '--active': ORDER.indexOf(props.tab) }}>
        {ORDER.map((key) => {
          const Icon = TAB_ICONS[key];
          const active = key === props.tab;
          return (
            <button
              key={key}
              type="button"
              class={active ? 'active' : undefined}
              aria-pressed={active}
              aria-label={t(TAB_LABELS[key])}
              onClick={() => props.onTab(key)}
            >
              <Icon aria-hidden="true" />
              <span>{t(TAB_LABELS[key])}</span>
              {key === 'tasks' && <span class="badge">{openTaskCount(rows)}</span>}
            </button>
          );
        })}
      </nav>
      <div class="sidebar-calendars" data-place="month-overview">
        {props.calendars}
      </div>
      <button
        type="button"
        class={conflicts || !reachable ? 'sync blocked' : 'sync'}
        aria-label={signedOut ? t('Sign in') : t('Device sync')}
        onClick={() => shell.openPanel('phone')}
      >
        <SyncIcon aria-hidden="true" />
        <span class="sync-text">
          <span>{t(syncTitle)}</span>
          <small>{syncLine}</small>
        </span>
        <ChevronRight aria-hidden="true" />
      </button>
      <label class="language" title={t('Language')}>
        <Globe aria-hidden="true" />
        <span>{languageName(shell.locale)}</span>
        {/* The menu's own box cannot wrap or shorten its text, so the chosen entry is shown
            on a face of the page's and the menu lies over it, unseen, to be opened. */}
        <span class="language-choice">
          <span class="language-face" aria-hidden="true" lang={selection === 'system' ? undefined : selection}>
            {selection === 'system' ? t('Use device language') : languageName(selection)}
          </span>
        <select
          aria-label={t('Language')}
          value={selection}
          disabled={shell.busy || shell.stale}
          onChange={(event) => props.onLanguage((event.target as HTMLSelectElement).value)}
        >
          <option value="system">{t('Use device language')}</option>
          {languageNames
            .filter(({ code }: { code: LanguageCode }) => allLanguages || code === selection)
            .map(({ code, name }: { code: LanguageCode; name: string }) => (
              <option key={code} value={code} lang={code}>
                {name}
              </option>
            ))}
        </select>
        </span>
      </label>
      <div class="update-place" data-place="updates">
        <UpdateButton
          locale={shell.locale}
          smoke={boot.smoke}
          disabled={shell.busy || shell.syncing || shell.stale || !!shell.recording}
          invoke={shell.invoke}
        />
      </div>
    </aside>
  );
}
