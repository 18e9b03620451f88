// The main component: the page-wide state of the planner, the services every screen gets,
// and the frame (stale banner, sidebar, main area, toast, modal panel).
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { invoke as bridgeInvoke, openChannel, type Invoke } from '../bridge';
import type { BootRecord } from '../boot';
import { applyDocumentLanguage, deviceLanguages, storeChoice, translate, type LanguageCode, type MessageParams } from '../i18n';
import { accountAction, type AccountActionName, type AccountFields } from '../account/account-action';
import { AccountPanel } from '../account/AccountPanel';
import { itemRows, openWorkspace, referenceZone, setLanguage, type Workspace } from '../model';
import { createSyncEngine, type SyncEngine } from '../sync/run';
import { changeSoundPrefs, createSoundPlayer, loadSoundPrefs, SoundSettings, type SoundPlayer, type SoundPrefs } from '../theme';
import { initialRunStatus, syncStatus, type RunStatus } from '../sync/status';
import { createBusyRunner, createCommitChain, type CommitChain } from './commits';
import { errorMessage, usageReason } from './errors';
import { effectiveLanguage, readStoredLanguage, resolvedLocale } from './language';
import { Panel } from './Panel';
import { PlansDialog } from '../plans/PlansDialog';
import { usePlans } from '../plans/usePlans';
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
import { AssistantPanel } from '../assistant/AssistantPanel';
import { useVoice } from '../assistant/useVoice';
import { NoteDialog, NotesScreen, useNoteDialog } from '../notes';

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
  const [runStatus, setRunStatus] = useState<RunStatus>(initialRunStatus);
  const syncing = runStatus.syncing;
  const busyFlag = useRef(false);
  const engineRef = useRef<SyncEngine | null>(null);
  if (!engineRef.current) {
    engineRef.current = createSyncEngine({
      commit: (mutate) => chain.commit(mutate),
      tail: () => chain.tail(),
      state: () => chain.state(),
      request: (owner, action, body, progress) =>
        invoke('request', { owner, action, body, ...(progress ? { progress } : {}) }),
      openChannel,
      track,
      owner: () => bootRef.current.owner,
      busy: () => busyFlag.current,
      now: () => Date.now(),
      onStatus: setRunStatus,
    });
  }
  const engine = engineRef.current;
  const [tab, setTab] = useState<TabKey>('calendar');
  const noteDialog = useNoteDialog();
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
  // The dialog element itself says whether the panel is open: its close event comes a task
  // later than a key that closes it, and a key pressed in between must see it closed.
  const panelIsOpen = () => dialogRef.current?.open ?? panelOpenRef.current;
  const busyRef = useRef(false);
  busyRef.current = busy;
  const panelKindRef = useRef(panelKind);
  panelKindRef.current = panelKind;
  const plansRef = useRef<ReturnType<typeof usePlans> | null>(null);

  const [accountFields, setAccountFieldsState] = useState<AccountFields>({ email: '', code: '', challenge: '' });
  const accountFieldsRef = useRef(accountFields);
  accountFieldsRef.current = accountFields;
  const setAccountFields = useCallback((change: Partial<AccountFields>) => {
    accountFieldsRef.current = { ...accountFieldsRef.current, ...change };
    setAccountFieldsState(accountFieldsRef.current);
  }, []);
  const [browserSignIn, setBrowserSignIn] = useState(false);
  const [timeZoneField, setTimeZoneField] = useState('');

  const [soundPrefs, setSoundPrefs] = useState<SoundPrefs>(() => loadSoundPrefs(smoke ? null : localStore() ?? null));
  const soundPrefsRef = useRef(soundPrefs);
  soundPrefsRef.current = soundPrefs;
  const playerRef = useRef<SoundPlayer | null>(null);
  playerRef.current ??= createSoundPlayer();
  const player = playerRef.current;
  const changeSounds = (change: Partial<SoundPrefs>) =>
    setSoundPrefs(changeSoundPrefs(soundPrefsRef.current, change, player, smoke ? null : localStore() ?? null));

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
        setBusy: (value) => {
          busyFlag.current = value;
          setBusy(value);
        },
        clearMessage: () => setPanelMessage(''),
        onFailure: (error) => {
          if (String(error) === 'insufficient_tokens') return plansRef.current?.openPlans('insufficient');
          const message = errorMessage(error);
          setPanelMessage(message);
          if (!panelIsOpen() && message) showToast(translate(locale, message));
        },
      }),
    [showToast, locale],
  );

  // The board state: the selected date starts as today's noon in the reference zone.
  const board = usePlannerState(() => noonOf(zonedNow(Date.now(), referenceZone(opened.workspace))));
  const setQuery = board.setQuery;
  // Set once the recorder exists below; a clip lives only while the panel stays open.
  const discardRecording = useRef(() => {});

  const openPanel = useCallback(
    (kind: PanelKind, focusSelector: string = DEFAULT_FOCUS) => {
      if (kind !== 'edit' && kind !== 'note' && kind !== 'remove') endEditorTracking();
      if (kind === 'search') setQuery('');
      setPanelMessage('');
      setConfirmRequest(null);
      setPanelKind(kind);
      panelKindRef.current = kind;
      if (kind === 'voice' || kind === 'phone') plansRef.current?.refreshWallet();
      if (kind === 'phone') {
        setTimeZoneField(referenceZone(chain.state().workspace));
        if (bootRef.current.owner === 'local') track('auth_view');
      }
      const dialog = dialogRef.current;
      if (dialog && !dialog.open) discardRecording.current();
      if (dialog && !dialog.open) dialog.showModal?.();
      panelOpenRef.current = true;
      setPanelOpen(true);
      requestAnimationFrame(() => {
        const current = dialogRef.current;
        if (current?.open && current.dataset.kind === kind) current.querySelector<HTMLElement>(focusSelector)?.focus();
      });
    },
    [endEditorTracking, track, chain, setQuery],
  );

  const closePanel = useCallback(() => dialogRef.current?.close(), []);

  const onDialogClosed = useCallback(() => {
    panelOpenRef.current = false;
    endEditorTracking();
    discardRecording.current();
    setConfirmRequest(null);
    setPanelOpen(false);
  }, [endEditorTracking]);

  const plans = usePlans({
    owner: () => bootRef.current.owner,
    smoke,
    fetchAs: (owner, action) => invoke('request', { owner, action, body: {} }),
    track,
    busy: () => busyFlag.current,
    panelOpen: panelIsOpen,
    panelKind: () => panelKindRef.current,
    openPanel: (kind) => openPanel(kind),
    recording: () => services.voice?.recording ?? false,
    clipWaiting: () => (services.voice?.clip ?? '') !== '',
    storage: localStore,
  });
  plansRef.current = plans;

  const commitWorkspace = useCallback((mutate: (draft: Workspace) => boolean | void) => chain.commit(mutate), [chain]);

  // Recomputed only when the workspace or the run changes: it measures every pending record,
  // and the main component renders on every keystroke of its editors.
  const sync = useMemo(() => syncStatus(workspace, runStatus), [workspace, runStatus]);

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
    workspaceNow: () => chain.state().workspace,
    sync,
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
    isPanelOpen: panelIsOpen,
    // No sound in smoke-test mode or while recording.
    playSound: (event) => {
      if (!smoke && !services.voice?.recording) player.play(soundPrefsRef.current, event);
    },
    replaceBoot: async (next) => {
      const reopened = openWorkspace(next.data);
      bootRef.current = next;
      setBoot(next);
      chain.reset(reopened.workspace, next.version);
      if (reopened.needsSave) await chain.commit(() => true);
    },
    setPanelMessage,
    // A stale window starts no run; the engine itself does nothing while signed out or paused.
    startSync: (manual) => {
      if (!chain.state().stale) void engine.run(manual);
    },
    wallet: plans.wallet,
    openPlans: plans.openPlans,
    refreshWallet: plans.refreshWallet,
    updateWallet: plans.updateWallet,
    warnLowBalance: plans.warnLowBalance,
  };

  const voice = useVoice({ shell: services, setEditor: board.setEditor });
  services.voice = voice;
  services.recording = voice.recording;
  discardRecording.current = voice.discardRecording;

  // Mount: the upgrade save, the clock, the window events.
  useEffect(() => {
    if (opened.needsSave) {
      chain.commit(() => true).catch((error) => showToast(translate(locale, errorMessage(error))));
    }
    const timer = setInterval(() => {
      setNow(Date.now());
      if (!panelIsOpen()) services.startSync(false);
    }, TICK_MS);
    const onWake = () => {
      if (!panelIsOpen()) services.startSync(false);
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
      player.stop();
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
        if (!panelIsOpen()) openPanel('search');
        return;
      }
      if (event.key === 'n' && !event.metaKey && !event.ctrlKey && !event.altKey && !panelIsOpen()) {
        event.preventDefault();
        planner.openNewItem(board.selected, '10:00');
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  });

  useEffect(() => track('screen_view', tab), [tab, track]);

  // The sync run comes after the busy action: the engine starts nothing while busy.
  const chooseLanguage = async (choice: string) => {
    await runBusy(async () => {
      await chain.commit((draft) => setLanguage(draft, choice === 'system' ? '' : choice));
      setStoredLanguage(choice);
      const storage = localStore();
      if (!smoke && storage) storeChoice(storage, choice as LanguageCode);
    });
    services.startSync(false);
  };

  const runAccount = (action: AccountActionName) =>
    void accountAction(
      {
        busy: () => busyRef.current,
        syncing: () => engine.status().syncing,
        locale: () => locale,
        fields: () => accountFieldsRef.current,
        setFields: setAccountFields,
        setBrowserSignIn,
        runBusy,
        track,
        usageReason,
        saveChainTail: () => chain.tail(),
        request: (name, body) => services.request(name, body),
        load: async () => (await invoke('load')) as BootRecord,
        replaceBoot: services.replaceBoot,
        resetWallet: plans.resetWallet,
        refreshWallet: plans.refreshWallet,
        clearAccountState: () => {
          engine.clearAccount();
          setQuery('');
          voice.clearAccount();
          board.setEditor((fields) => ({ ...fields, title: '', id: '' }));
          setTab('calendar');
        },
        setPanelMessage,
        startSync: () => services.startSync(false),
      },
      action,
    );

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
    ) : (
      <NotesScreen dialog={noteDialog} />
    );
  const panelBody =
    panelKind === 'edit' ? (
      <ItemEditor />
    ) : panelKind === 'remove' ? (
      <RemoveConfirm />
    ) : panelKind === 'search' ? (
      <SearchPanel />
    ) : panelKind === 'phone' ? (
      <AccountPanel
        fields={accountFields}
        setFields={setAccountFields}
        browserSignIn={browserSignIn}
        run={runAccount}
        timeZoneField={timeZoneField}
        setTimeZoneField={setTimeZoneField}
        showBackup={!confirmRequest}
      />
    ) : panelKind === 'voice' ? (
      <AssistantPanel />
    ) : panelKind === 'note' ? (
      <NoteDialog dialog={noteDialog} />
    ) : panelKind === 'sounds' ? (
      <SoundSettings locale={locale} prefs={soundPrefs} update={changeSounds} play={(event) => services.playSound(event)} t={t} />
    ) : null;
  const panelHeading =
    panelKind === 'edit' ? (board.editor.id !== '' ? 'Edit' : board.editor.isTask ? 'New task' : 'New event')
    : panelKind === 'note' ? noteDialog.state?.heading
    : undefined;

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
              now={now}
              soundOn={soundPrefs.enabled && soundPrefs.volume > 0}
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
        {plans.reason && (
          <PlansDialog
            locale={locale}
            local={boot.owner === 'local'}
            balance={plans.wallet}
            track={track}
            email={boot.email}
            reason={plans.reason}
            loadCatalog={() => invoke('request', { owner: bootRef.current.owner, action: 'catalog', body: {} })}
            refresh={plans.refreshWallet}
            finish={plans.finish}
          />
        )}
      </PlannerContext.Provider>
    </ShellContext.Provider>
  );
}
