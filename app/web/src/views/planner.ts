// The planner's operations: opening the editor, saving and deleting, completing, and drag and
// drop. Every change runs as runBusy(commitWorkspace(change)) and then starts a sync run,
// whatever the outcome. The operations are made once and read the main component's latest
// render through `deps`; the planner value (`usePlannerValue`) changes only when the state,
// the tab, the minute or the rows it holds do, so rows that do not read it stay as they are.
import { createContext } from 'preact';
import { useContext, useMemo, useRef } from 'preact/hooks';
import {
  deleteItem,
  entryOf,
  isEventOrTodo,
  moveToDate,
  referenceZone,
  reorderTask,
  saveItem as saveItemRecord,
  toggleDone as toggleDoneRecord,
  upgradeItem,
  withWhen,
  type Item,
  type ItemRow,
  type Placement,
  type Workspace,
} from '../model';
import type { ShellServices, TabKey } from '../shell/services';
import { dateKey, noonOf } from './dates';
import type { Grab } from './snapping';
import { blankEditor, editorFieldsOf, type PlannerStateValue } from './state';

export interface Meter {
  celebrate(rect: DOMRect): void;
}

export interface PlannerDeps {
  shell: ShellServices;
  state: PlannerStateValue;
  tab: TabKey;
  setTab: (tab: TabKey) => void;
  zonedNow: Date;
  meter: { current: Meter | null };
  // All rows and the rows of shown groups, kept while the workspace and the hidden groups stay.
  rows: ItemRow[];
  visible: ItemRow[];
}

const inConflict = (workspace: Workspace, id: string) => entryOf(workspace, id)?.conflict === true;

// The drop's data must name the dragged item; any other drop is left alone.
function takeDrop(state: PlannerStateValue, event: DragEvent) {
  const snapshot = state.dragRef.current;
  if (!snapshot || event.dataTransfer?.getData('text/plain') !== snapshot.id) return null;
  event.preventDefault();
  state.setDrag(null);
  state.setOverviewDrop('');
  return snapshot;
}

// Placement of a dragged task over a task row, or null when it may not go there.
export function taskPlacement(drag: { id: string; value: Item } | null, target: ItemRow, event: DragEvent): Placement | null {
  if (!drag || drag.value.kind !== 'todo' || drag.id === target.id || drag.value.done !== target.item.done) return null;
  const box = (event.currentTarget as HTMLElement).getBoundingClientRect();
  return event.clientY < box.top + box.height / 2 ? 'before' : 'after';
}

export function plannerOperations(deps: () => PlannerDeps) {
  const sync = () => deps().shell.startSync(false);

  const openNewItem = (date: Date, time = '10:00', isTask = false) => {
    const { shell, state } = deps();
    state.setEditor({
      ...blankEditor(),
      group: isTask ? 'personal' : 'work',
      isTask,
      date: isTask ? '' : `${dateKey(date)}T${time}`,
    });
    shell.openPanel('edit');
    shell.startEditorTracking(isTask ? 'task' : 'event');
  };

  const openItem = (row: ItemRow) => {
    const { shell, state } = deps();
    const { workspace } = shell;
    const entry = entryOf(workspace, row.id);
    if (entry?.conflict === true) {
      shell.openPanel('phone');
      return;
    }
    if (!entry || !isEventOrTodo(entry.value)) return;
    shell.endEditorTracking();
    const item = withWhen(entry.value, referenceZone(workspace));
    state.setEditor(editorFieldsOf(item, row.id, JSON.stringify(entry.value)));
    shell.openPanel('edit');
  };

  const saveItem = async (remove = false) => {
    const { shell, state, setTab } = deps();
    if (shell.busy) return;
    const kind = remove ? null : shell.editorTrackingKind();
    const form = state.editorRef.current;
    if (!remove && form.title.trim() === '') {
      if (kind) {
        shell.track('save_start', kind);
        shell.track('save_failure', kind, 'invalid');
      }
      return;
    }
    await shell.runBusy(
      async () => {
        if (kind) shell.track('save_start', kind);
        try {
          await shell.commitWorkspace((draft) =>
            remove ? deleteItem(draft, form.id, form.snapshot) : saveItemRecord(draft, form),
          );
        } catch (error) {
          // A record the model refuses (a reminders text that is no list of minutes) is a
          // mistake in the form, not a damaged backup file.
          if (error instanceof Error && error.message === 'invalid_backup') throw new Error('invalid_input');
          throw error;
        }
        if (kind) {
          shell.track('save_success', kind);
          shell.finishEditorTracking();
        }
        shell.closePanel();
        if (!remove) {
          shell.playSound('save');
          state.setHidden((hidden) => hidden.filter((group) => group !== form.group));
          if (form.isTask) setTab('tasks');
          else {
            setTab('calendar');
            if (form.date !== '') state.setSelected(noonOf(form.date));
            state.setFocusAt(form.allDay ? '' : form.date);
          }
        }
        shell.showToast(shell.t(remove ? 'Deleted' : 'Saved on this device'));
      },
      (error) => {
        if (kind) shell.track('save_failure', kind, shell.usageReason(error));
      },
    );
    sync();
  };

  const toggleDone = async (row: ItemRow, button: HTMLElement) => {
    const { shell, meter } = deps();
    if (inConflict(shell.workspace, row.id)) {
      shell.openPanel('phone');
      return;
    }
    const rect = button.getBoundingClientRect();
    const shown = meter.current;
    await shell.runBusy(async () => {
      let becameDone = false;
      await shell.commitWorkspace((draft) => {
        const value = entryOf(draft, row.id)?.value;
        becameDone = isEventOrTodo(value) && !upgradeItem(value).done;
        return toggleDoneRecord(draft, row.id);
      });
      if (!becameDone) return;
      shell.playSound('done');
      if (shown && meter.current === shown && !shell.isPanelOpen()) shown.celebrate(rect);
    });
    sync();
  };

  const startDrag = (event: DragEvent, row: ItemRow, grab?: Grab) => {
    const { shell, state } = deps();
    const { workspace } = shell;
    const entry = entryOf(workspace, row.id);
    const transfer = event.dataTransfer;
    if (shell.busy || shell.stale || !transfer || !entry || entry.conflict === true || !isEventOrTodo(entry.value)) {
      event.preventDefault();
      return;
    }
    transfer.setData('text/plain', row.id);
    transfer.effectAllowed = 'move';
    state.setDrag({ id: row.id, value: upgradeItem(entry.value), zone: referenceZone(workspace), ...(grab ? { grab } : {}) });
  };

  const endDrag = () => {
    const { state } = deps();
    state.setDrag(null);
    state.setOverviewDrop('');
  };

  // A drop on a date of the board (with a minute on a day column) or of the month overview.
  const dropOnDate = async (event: DragEvent, day: string, minute?: number, fromOverview = false) => {
    const { shell, state, tab } = deps();
    const snapshot = takeDrop(state, event);
    if (!snapshot) return;
    await shell.runBusy(async () => {
      let moved: string | null = null;
      const changed = await shell.commitWorkspace((draft) => {
        if (!moveToDate(draft, snapshot, day, minute)) return false;
        const value = entryOf(draft, snapshot.id)!.value as Item;
        moved = value.hasTime ? withWhen(value, referenceZone(draft)).when : '';
        return true;
      });
      if (!changed) return;
      if (fromOverview && tab === 'calendar') {
        state.setSelected(noonOf(day));
        state.setFocusAt(moved ?? '');
      }
      shell.showToast(shell.t('Schedule updated.'));
    });
    sync();
  };

  const dropOnTask = async (event: DragEvent, target: ItemRow) => {
    const { shell, state } = deps();
    const placement = taskPlacement(state.dragRef.current, target, event);
    if (!placement) return;
    const snapshot = takeDrop(state, event);
    if (!snapshot) return;
    await shell.runBusy(async () => {
      if (await shell.commitWorkspace((draft) => reorderTask(draft, snapshot, target.id, placement))) {
        shell.showToast(shell.t('Task order saved.'));
      }
    });
    sync();
  };

  return { openNewItem, openItem, saveItem, toggleDone, startDrag, endDrag, dropOnDate, dropOnTask };
}

// The planner the main component gives its screens: its state and rows with the operations.
export function usePlannerValue(deps: PlannerDeps) {
  const latest = useRef(deps);
  latest.current = deps;
  const operations = useMemo(() => plannerOperations(() => latest.current), []);
  const { state, tab, setTab, zonedNow, meter, rows, visible } = deps;
  const minute = zonedNow.getTime();
  return useMemo(
    () => ({ ...state, tab, setTab, zonedNow, today: dateKey(zonedNow), rows, visible, meter, ...operations }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [state, tab, setTab, minute, rows, visible, meter, operations],
  );
}

export type Planner = ReturnType<typeof usePlannerValue>;

export const PlannerContext = createContext<Planner | null>(null);

export function usePlanner(): Planner {
  const planner = useContext(PlannerContext);
  if (!planner) throw new Error('a planner screen was rendered outside the main component');
  return planner;
}
