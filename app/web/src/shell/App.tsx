// The main component: the frame (stale banner, sidebar, main area, toast, modal panel) around
// the page-wide state, which lives in the hooks named below, and the services every screen
// gets, put together in page-services.ts.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { invoke as bridgeInvoke, type Invoke } from '../bridge';
import type { BootRecord } from '../boot';
import { storeChoice, translate, type LanguageCode } from '../i18n';
import type { AccountActionName } from '../account/account-action';
import { AccountPanel } from '../account/AccountPanel';
import { useAccountForm } from '../account/useAccountForm';
import { itemRows, referenceZone, setLanguage } from '../model';
import { SoundSettings } from '../theme';
import { errorMessage, usageReason } from './errors';
import { localStore, quietStore } from './local-store';
import { usePageServices } from './page-services';
import { Panel } from './Panel';
import { needsWallet, usePlans, type Plans } from '../plans/usePlans';
import { BusyContext, ShellContext, type ShellServices, type TabKey, type Track } from './services';
import { Sidebar } from './Sidebar';
import { useBusy } from './useBusy';
import { useCommitChain, type OpenedWorkspace } from './useCommitChain';
import { useEditorTracking } from './useEditorTracking';
import { useLocale } from './useLocale';
import { usePanel } from './usePanel';
import { useShortcuts } from './useShortcuts';
import { useSounds } from './useSounds';
import { useSyncEngine } from './useSyncEngine';
import { Toast } from './Toast';
import { useToast } from './useToast';
import { useStoreValue } from './value-store';
import { useWindowEvents } from './useWindowEvents';
import { Vista } from './Vista';
import { zonedNow } from './wall-time';
import { Board } from '../views/Board';
import { noonOf, wallDate } from '../views/dates';
import { visibleRows } from '../views/groups';
import { ItemEditor, RemoveConfirm } from '../views/ItemEditor';
import { GroupFilters, MonthOverview } from '../views/MonthOverview';
import { PlannerContext, usePlannerValue, type Meter } from '../views/planner';
import { SearchPanel } from '../views/Search';
import { usePlannerState } from '../views/state';
import { TaskList } from '../views/TaskList';
import { AssistantPanel } from '../assistant/AssistantPanel';
import { useVoice } from '../assistant/useVoice';
import { NotesScreen, useNoteDialog } from '../notes';
import { useExportForm } from '../backup/useExportForm';
import { deferredScreen } from './deferred';

// The note dialog (with the rich text editor) and the plans dialog (with its QR codes) are
// modules of their own, loaded when first shown.
const noteDialogScreen = deferredScreen(() => import('../notes/NoteDialog').then((m) => m.NoteDialog));
const plansDialogScreen = deferredScreen(() => import('../plans/PlansDialog').then((m) => m.PlansDialog));
const NoteDialog = noteDialogScreen.Screen;
const PlansDialog = plansDialogScreen.Screen;

export interface AppProps {
  boot: BootRecord;
  // The workspace the boot record opened, where the start opened it already.
  opened?: OpenedWorkspace;
  invoke?: Invoke;
  track: Track;
}

export const TABS: TabKey[] = ['calendar', 'tasks', 'notes'];

export function App({ boot: initialBoot, opened: openedAtStart, invoke = bridgeInvoke, track }: AppProps) {
  const { boot, bootRef, opened, workspace, stale, chain, replaceBoot } = useCommitChain(initialBoot, invoke, openedAtStart);
  const smoke = boot.smoke;
  const owner = () => bootRef.current.owner;
  const { storedLanguage, setStoredLanguage, locale, t, prepare } = useLocale(workspace, smoke);
  const { toast, showToast } = useToast();
  const tracking = useEditorTracking(track);
  const sounds = useSounds(smoke);
  const account = useAccountForm();
  const [tab, setTab] = useState<TabKey>('calendar');
  const noteDialog = useNoteDialog();
  // The note dialog's state is set before its panel opens, so the opening sees record mode.
  const noteRecordMode = () => noteDialog.current()?.record ?? false;
  const servicesRef = useRef<ShellServices | null>(null);
  const exportForm = useExportForm(() => servicesRef.current!);
  const meterRef = useRef<Meter | null>(null);
  // Set below, once the plans and the recorder exist; the panel and the busy runner, made
  // before them, reach them here. A clip lives only while the panel stays open.
  const plansRef = useRef<Plans | null>(null);
  const discardRecording = useRef(() => {});

  // The board state: the selected date starts as today's noon in the reference zone.
  const board = usePlannerState(() => noonOf(zonedNow(Date.now(), referenceZone(opened.workspace))));

  const panel = usePanel({
    opening: (kind) => {
      if (kind !== 'edit' && kind !== 'note' && kind !== 'remove') tracking.end();
      if (kind === 'search') board.setQuery('');
      if (needsWallet(kind, noteRecordMode())) plansRef.current?.refreshWallet();
      if (kind === 'phone') {
        account.setTimeZoneField(referenceZone(chain.state().workspace));
        exportForm.reset();
        if (bootRef.current.owner === 'local') track('auth_view');
      }
    },
    showing: () => discardRecording.current(),
    closed: () => {
      tracking.end();
      discardRecording.current();
    },
  });

  const busy = useBusy({
    locale,
    setMessage: panel.setMessage,
    isPanelOpen: panel.isOpen,
    showToast,
    outOfTokens: () => plansRef.current?.openPlans('insufficient'),
  });

  const { engine, syncing, sync, startSync } = useSyncEngine({ chain, workspace, invoke, track, owner, busy: busy.busyNow });

  const plans = usePlans({
    owner,
    smoke,
    fetchAs: (owner, action) => invoke('request', { owner, action, body: {} }),
    track,
    busy: busy.busyNow,
    panelOpen: panel.isOpen,
    panelKind: panel.kindNow,
    openPanel: (kind) => panel.openPanel(kind),
    recording: () => services.voice?.recording ?? false,
    clipWaiting: () => (services.voice?.clip ?? '') !== '',
    noteRecordMode,
    storage: quietStore,
  });
  plansRef.current = plans;

  // In the first moments after start the note dialog's module may still be on its way.
  const openPanel: typeof panel.openPanel = (kind, focus) =>
    kind === 'note' ? noteDialogScreen.whenReady(() => panel.openPanel(kind, focus)) : panel.openPanel(kind, focus);

  const services = usePageServices({
    boot,
    owner,
    workspace,
    stale,
    chain,
    replaceBoot,
    locale,
    t,
    invoke,
    track,
    smoke,
    busy,
    sync,
    syncing,
    startSync,
    panel: { ...panel, openPanel },
    showToast,
    tracking,
    playSound: sounds.play,
    plans,
  });
  servicesRef.current = services;
  const voice = useVoice({ shell: services, setEditor: board.setEditor });
  services.voice = voice;
  services.recording = voice.recording;
  discardRecording.current = voice.discardRecording;

  const now = useWindowEvents({
    // The upgrade save of the opened workspace comes before the first sync run.
    start: () => {
      if (opened.needsSave) {
        chain.commit(() => true).catch((error) => showToast(translate(locale, errorMessage(error))));
      }
      startSync(false);
    },
    wake: () => {
      if (!panel.isOpen()) startSync(false);
    },
  });

  // The sync run comes after the busy action: the engine starts nothing while busy. The
  // choice is made once its language's table is here: until then the page keeps its text,
  // and a failed fetch fails the choice, which the next one tries again.
  const chooseLanguage = async (choice: string) => {
    await busy.runBusy(async () => {
      await prepare(choice);
      await chain.commit((draft) => setLanguage(draft, choice === 'system' ? '' : choice));
      setStoredLanguage(choice);
      const storage = localStore();
      if (!smoke && storage) storeChoice(storage, choice as LanguageCode);
    });
    startSync(false);
  };

  const runAccount = (action: AccountActionName) =>
    account.run(
      {
        busy: busy.busyRendered,
        syncing: () => engine.status().syncing,
        locale: () => locale,
        runBusy: busy.runBusy,
        track,
        usageReason,
        saveChainTail: () => chain.tail(),
        request: (name, body) => services.request(name, body),
        load: async () => (await invoke('load')) as BootRecord,
        replaceBoot,
        resetWallet: plans.resetWallet,
        closePlans: plans.closePlans,
        refreshWallet: plans.refreshWallet,
        clearAccountState: () => {
          engine.clearAccount();
          board.setQuery('');
          voice.clearAccount();
          board.setEditor((fields) => ({ ...fields, title: '', id: '' }));
          setTab('calendar');
        },
        setPanelMessage: panel.setMessage,
        startSync: () => startSync(false),
      },
      action,
    );

  const wall = zonedNow(now, referenceZone(workspace));
  const zoned = wallDate(wall);
  const rows = useMemo(() => itemRows(workspace), [workspace]);
  const visible = useMemo(() => visibleRows(rows, board.hidden), [rows, board.hidden]);
  const planner = usePlannerValue({ shell: services, state: board, tab, setTab, zonedNow: zoned, meter: meterRef, rows, visible });

  useShortcuts({
    isPanelOpen: panel.isOpen,
    search: () => panel.openPanel('search'),
    newItem: () => planner.openNewItem(board.selected, '10:00'),
  });

  useEffect(() => track('screen_view', tab), [tab, track]);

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
    panel.kind === 'edit' ? (
      <ItemEditor />
    ) : panel.kind === 'remove' ? (
      <RemoveConfirm />
    ) : panel.kind === 'search' ? (
      <SearchPanel />
    ) : panel.kind === 'phone' ? (
      <AccountPanel
        fields={account.fields}
        setFields={account.setFields}
        browserSignIn={account.browserSignIn}
        run={runAccount}
        timeZoneField={account.timeZoneField}
        setTimeZoneField={account.setTimeZoneField}
        showBackup={!panel.confirm}
        exportForm={exportForm}
      />
    ) : panel.kind === 'voice' ? (
      <AssistantPanel />
    ) : panel.kind === 'note' ? (
      <NoteDialog dialog={noteDialog} />
    ) : panel.kind === 'sounds' ? (
      <SoundSettings locale={locale} prefs={sounds.prefs} update={sounds.change} play={(event) => services.playSound(event)} t={t} />
    ) : null;
  const editorHeading = useStoreValue(board.editor, (fields) =>
    fields.id !== '' ? 'Edit' : fields.isTask ? 'New task' : 'New event',
  );
  const panelHeading =
    panel.kind === 'edit' ? editorHeading
    : panel.kind === 'note' ? noteDialog.state?.heading
    : undefined;

  return (
    <ShellContext.Provider value={services}>
      <BusyContext.Provider value={busy.busy}>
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
                soundOn={sounds.prefs.enabled && sounds.prefs.volume > 0}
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
          <Toast text={toast} />
          <Panel
            dialogRef={panel.dialogRef}
            kind={panel.kind}
            open={panel.open}
            message={panel.message}
            messageIsResult={panel.messageIsResult}
            heading={panelHeading}
            body={panelBody}
            confirm={panel.confirm}
            onConfirmDone={() => panel.setConfirm(null)}
            onClosed={panel.onClosed}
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
              unavailable={plans.closePlans}
            />
          )}
        </PlannerContext.Provider>
      </BusyContext.Provider>
    </ShellContext.Provider>
  );
}
