// The main component: the page-wide state of the planner, the services every screen gets,
// and the frame (stale banner, sidebar, main area, toast, modal panel).
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { invoke as bridgeInvoke, type Invoke } from '../bridge';
import type { BootRecord } from '../boot';
import { applyDocumentLanguage, deviceLanguages, storeChoice, translate, type LanguageCode, type MessageParams } from '../i18n';
import { itemRows, openWorkspace, referenceZone, setLanguage, type Workspace } from '../model';
import { createBusyRunner, createCommitChain, type CommitChain } from './commits';
import { errorMessage, usageReason } from './errors';
import { effectiveLanguage, readStoredLanguage, resolvedLocale } from './language';
import { Panel } from './Panel';
import {
  ShellContext,
  type ConfirmRequest,
  type EditorKind,
  type PanelKind,
  type ShellServices,
  type TabKey,
  type Track,
} from './services';
import { Sidebar } from './Sidebar';
import { Vista } from './Vista';
import { zonedNow } from './wall-time';
import { Board } from '../views/Board';
import { noonOf, wallDate } from '../views/dates';
import { visibleRows } from '../views/groups';
import { ItemEditor, RemoveConfirm } from '../views/ItemEditor';
import { GroupFilters, MonthOverview } from '../views/MonthOverview';
import { createPlanner, PlannerContext, type Meter } from '../views/planner';
import { SearchPanel } from '../views/Search';
import { usePlannerState } from '../views/state';
import { TaskList } from '../views/TaskList';

export interface AppProps {
  boot: BootRecord;
  invoke?: Invoke;
  track: Track;
}

const TICK_MS = 30_000;
const TOAST_MS = 2_600;
const DEFAULT_FOCUS = 'input[type="text"],input[type="search"]';
export const TABS: TabKey[] = ['calendar', 'tasks', 'notes'];

function localStore(): Storage | undefined {
  return typeof localStorage === 'undefined' ? undefined : localStorage;
}

export function App({ boot: initialBoot, invoke = bridgeInvoke, track }: AppProps) {
  const [boot, setBoot] = useState(initialBoot);
  const bootRef = useRef(boot);
  bootRef.current = boot;
  const smoke = boot.smoke;

  const opened = useMemo(() => openWorkspace(initialBoot.data), [initialBoot]);
  const [workspace, setWorkspace] = useState<Workspace>(opened.workspace);
  const [stale, setStale] = useState(false);
  const chainRef = useRef<CommitChain<Workspace> | null>(null);
  if (!chainRef.current) {
    chainRef.current = createCommitChain<Workspace>({
      invoke,
      owner: () => bootRef.current.owner,
      workspace: opened.workspace,
      version: initialBoot.version,
      onChange: (state) => {
        setWorkspace(state.workspace);
        setStale(state.stale);
      },
    });
  }
  const chain = chainRef.current;

  const [busy, setBusy] = useState(false);
  const [syncing] = useState(false);
  const [tab, setTab] = useState<TabKey>('calendar');
  const [now, setNow] = useState(() => Date.now());
  const [panelKind, setPanelKind] = useState<PanelKind>('edit');
  const [panelOpen, setPanelOpen] = useState(false);
  const [panelMessage, setPanelMessage] = useState('');
  const [confirmRequest, setConfirmRequest] = useState<ConfirmRequest | null>(null);
  const [toast, setToast] = useState('');
  const toastTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const trackingKind = useRef<EditorKind | null>(null);
  const dialogRef = useRef<HTMLDialogElement>(null);
  const meterRef = useRef<Meter | null>(null);
  const panelOpenRef = useRef(false);
  panelOpenRef.current = panelOpen;

  const [storedLanguage, setStoredLanguage] = useState(() => readStoredLanguage(smoke, localStore()));
  const [device, setDevice] = useState<readonly string[]>(() =>
    typeof navigator === 'undefined' ? [] : deviceLanguages(window),
  );
  const locale: LanguageCode = resolvedLocale(effectiveLanguage(workspace, storedLanguage), device);
  const t = useCallback((key: string, params?: MessageParams) => translate(locale, key, params), [locale]);

  useEffect(() => {
    if (typeof document !== 'undefined') applyDocumentLanguage(document, locale);
  }, [locale]);

  const showToast = useCallback((text: string) => {
    setToast(text);
    clearTimeout(toastTimer.current);
    toastTimer.current = setTimeout(() => setToast(''), TOAST_MS);
  }, []);

  const endEditorTracking = useCallback(() => {
    if (trackingKind.current === null) return;
    track('editor_cancel', trackingKind.current);
    trackingKind.current = null;
  }, [track]);

  const runBusy = useMemo(
    () =>
      createBusyRunner({
        setBusy,
        clearMessage: () => setPanelMessage(''),
        onFailure: (error) => {
          if (String(error) === 'insufficient_tokens') return;  // the plans dialog takes it
          const message = errorMessage(error);
          setPanelMessage(message);
          if (!panelOpenRef.current && message) showToast(translate(locale, message));
        },
      }),
    [showToast, locale],
  );

  // The board state: the selected date starts as today's noon in the reference zone.
  const board = usePlannerState(() => noonOf(zonedNow(Date.now(), referenceZone(opened.workspace))));
  const setQuery = board.setQuery;

  const openPanel = useCallback(
    (kind: PanelKind, focusSelector: string = DEFAULT_FOCUS) => {
      if (kind !== 'edit' && kind !== 'note' && kind !== 'remove') endEditorTracking();
      if (kind === 'search') setQuery('');
      setPanelMessage('');
      setConfirmRequest(null);
      setPanelKind(kind);
      if (kind === 'phone' && bootRef.current.owner === 'local') track('auth_view');
      const dialog = dialogRef.current;
      if (dialog && !dialog.open) dialog.showModal?.();
      setPanelOpen(true);
      requestAnimationFrame(() => {
        const current = dialogRef.current;
        if (current?.open && current.dataset.kind === kind) current.querySelector<HTMLElement>(focusSelector)?.focus();
      });
    },
    [endEditorTracking, track, setQuery],
  );

  const closePanel = useCallback(() => dialogRef.current?.close(), []);

  const onDialogClosed = useCallback(() => {
    endEditorTracking();
    setConfirmRequest(null);
    setPanelOpen(false);
  }, [endEditorTracking]);

  const commitWorkspace = useCallback((mutate: (draft: Workspace) => boolean | void) => chain.commit(mutate), [chain]);

  const services: ShellServices = {
    boot,
    workspace,
    stale,
    busy,
    syncing,
    locale,
    t,
    invoke,
    request: (action, body = {}, progress) =>
      invoke('request', { owner: bootRef.current.owner, action, body, ...(progress ? { progress } : {}) }),
    commitWorkspace,
    saveChainTail: () => chain.tail(),
    runBusy,
    openPanel,
    closePanel,
    confirm: setConfirmRequest,
    showToast,
    errorMessage,
    usageReason,
    track,
    startEditorTracking: (kind) => {
      endEditorTracking();
      trackingKind.current = kind;
      track('editor_open', kind);
    },
    endEditorTracking,
    finishEditorTracking: () => {
      trackingKind.current = null;
    },
    editorTrackingKind: () => trackingKind.current,
    isPanelOpen: () => panelOpenRef.current,
    // The theme's sound player connects here; until it does, nothing sounds.
    playSound: () => undefined,
    replaceBoot: (next) => {
      const reopened = openWorkspace(next.data);
      setBoot(next);
      chain.reset(reopened.workspace, next.version);
      board.setEditor((fields) => ({ ...fields, title: '', id: '' }));
      setTab('calendar');
    },
    // The sync engine connects here; until it does, there is nothing to run.
    startSync: () => undefined,
  };

  // Mount: the upgrade save, the clock, the window events.
  useEffect(() => {
    if (opened.needsSave) {
      chain.commit(() => true).catch((error) => showToast(translate(locale, errorMessage(error))));
    }
    const timer = setInterval(() => {
      setNow(Date.now());
      if (!panelOpenRef.current) services.startSync(false);
    }, TICK_MS);
    const onWake = () => {
      if (!panelOpenRef.current) services.startSync(false);
    };
    const onLanguages = () => setDevice(deviceLanguages(window));
    // A dropped file or link must never make the web view navigate away from the planner.
    const onDrop = (event: DragEvent) => {
      const target = event.target as HTMLInputElement | null;
      if (event.defaultPrevented || (target?.tagName === 'INPUT' && target.type === 'file')) return;
      const types = Array.from(event.dataTransfer?.types ?? []);
      if (types.includes('Files') || types.includes('text/uri-list')) event.preventDefault();
    };
    window.addEventListener('online', onWake);
    window.addEventListener('focus', onWake);
    window.addEventListener('languagechange', onLanguages);
    window.addEventListener('drop', onDrop);
    window.addEventListener('dragover', onDrop);
    services.startSync(false);
    return () => {
      clearInterval(timer);
      window.removeEventListener('online', onWake);
      window.removeEventListener('focus', onWake);
      window.removeEventListener('languagechange', onLanguages);
      window.removeEventListener('drop', onDrop);
      window.removeEventListener('dragover', onDrop);
      clearTimeout(toastTimer.current);
    };
    // Mount only: the handlers read the current state through refs.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // Keyboard: Cmd/Ctrl+K opens search; "n" a new event on the selected day.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (document.getElementById('updates-title') || document.querySelector('dialog.plans[open]')) return;
      if ((event.metaKey || event.ctrlKey) && event.key.toLowerCase() === 'k') {
        event.preventDefault();
        if (!panelOpenRef.current) openPanel('search');
        return;
      }
      if (event.key === 'n' && !event.metaKey && !event.ctrlKey && !event.altKey && !panelOpenRef.current) {
        event.preventDefault();
        planner.openNewItem(board.selected, '10:00');
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  });

  useEffect(() => track('screen_view', tab), [tab, track]);

  const chooseLanguage = (choice: string) =>
    runBusy(async () => {
      await chain.commit((draft) => setLanguage(draft, choice === 'system' ? '' : choice));
      setStoredLanguage(choice);
      const storage = localStore();
      if (!smoke && storage) storeChoice(storage, choice as LanguageCode);
      services.startSync(false);
    });

  const wall = zonedNow(now, referenceZone(workspace));
  const zoned = wallDate(wall);
  const rows = useMemo(() => itemRows(workspace), [workspace]);
  const visible = useMemo(() => visibleRows(rows, board.hidden), [rows, board.hidden]);
  const planner = createPlanner({ shell: services, state: board, tab, setTab, zonedNow: zoned, meter: meterRef, rows, visible });

  const screen =
    tab === 'calendar' ? (
      <Board
        locale={locale}
        now={zoned}
        rows={planner.visible}
        edit={planner.openItem}
        add={(date, time) => planner.openNewItem(date, time)}
        focusAt={board.focusAt}
        drag={board.drag}
        startDrag={planner.startDrag}
        endDrag={planner.endDrag}
        moveToDate={(event, day, minute) => void planner.dropOnDate(event, day, minute)}
        selected={board.selected}
        setSelected={board.setSelected}
        mode={board.mode}
        setMode={board.setMode}
      />
    ) : tab === 'tasks' ? (
      <TaskList />
    ) : null;
  const panelBody =
    panelKind === 'edit' ? <ItemEditor /> : panelKind === 'remove' ? <RemoveConfirm /> : panelKind === 'search' ? <SearchPanel /> : null;
  const panelHeading =
    panelKind === 'edit' ? (board.editor.id !== '' ? 'Edit' : board.editor.isTask ? 'New task' : 'New event') : undefined;

  return (
    <ShellContext.Provider value={services}>
      <PlannerContext.Provider value={planner}>
        {stale && (
          <p class="stop" role="alert">
            {t('Save failed. Close other windows and reopen Mirabont.')}
          </p>
        )}
        <div class="shell">
          <Sidebar
            tab={tab}
            onTab={setTab}
            onLanguage={chooseLanguage}
            storedLanguage={storedLanguage}
            calendars={
              <>
                <MonthOverview />
                <GroupFilters />
              </>
            }
          />
          <main>
            <Vista
              wall={wall}
              onTab={setTab}
              onEventsToday={() => {
                setTab('calendar');
                board.setMode('agenda');
                board.setSelected(zoned);
              }}
            />
            <section class={`screen screen-${tab}`} data-screen={tab}>
              {screen}
            </section>
          </main>
        </div>
        <p class={toast ? 'toast show' : 'toast'} role="status">
          {toast}
        </p>
        <Panel
          dialogRef={dialogRef}
          kind={panelKind}
          open={panelOpen}
          message={panelMessage}
          heading={panelHeading}
          body={panelBody}
          confirm={confirmRequest}
          onConfirmDone={() => setConfirmRequest(null)}
          onClosed={onDialogClosed}
        />
      </PlannerContext.Provider>
    </ShellContext.Provider>
  );
}
