// The planner's page-wide state that the shell owns and its screens share: the board's mode,
// the selected date, the focus time, hidden groups, the drag and the month overview's drop
// target, as page state; the editor's fields and the search query as stores, so that a key
// typed into their dialog re-renders the dialog only. `usePlannerState` is called once, by
// the main component; screens read it through `usePlanner`. The value changes only when one
// of its parts does, and its setters stay the same for the page's life.
import { useMemo, useRef, useState } from 'preact/hooks';
import { createValueStore, type ValueStore } from '../shell/value-store';
import type { DragSnapshot, Group, ItemForm, Placement, ViewItem } from '../model';
import type { BoardMode } from './lanes';
import type { Grab } from './snapping';

export interface EditorFields extends ItemForm {
  newSubtask: string;
}

export interface PlannerDrag extends DragSnapshot {
  grab?: Grab;
}

export interface TaskDropTarget {
  id: string;
  placement: Placement;
}

// The editor's fields for an existing item (or a proposed one), as the form shows them.
export function editorFieldsOf(item: ViewItem, id: string, snapshot: string): EditorFields {
  return {
    id,
    snapshot,
    title: item.title,
    group: item.group,
    isTask: item.kind === 'todo',
    done: item.done,
    allDay: item.day !== null,
    date: item.day ?? item.when ?? '',
    recurrence: item.recurrence,
    listId: item.listId,
    remindersOn: item.reminders !== null,
    remindersText: item.reminders === null ? '' : item.reminders.join(', '),
    subtasks: item.subtasks.map((subtask) => ({ ...subtask })),
    newSubtask: '',
  };
}

export function blankEditor(): EditorFields {
  return {
    id: '',
    snapshot: '',
    title: '',
    group: 'work',
    isTask: false,
    done: false,
    allDay: false,
    date: '',
    recurrence: 'none',
    listId: null,
    remindersOn: false,
    remindersText: '',
    subtasks: [],
    newSubtask: '',
  };
}

export function usePlannerState(today: () => Date) {
  const [mode, setMode] = useState<BoardMode>('week');
  const [selected, setSelected] = useState<Date>(today);
  const [focusAt, setFocusAt] = useState('');
  const [hidden, setHidden] = useState<Group[]>([]);
  const [drag, setDragState] = useState<PlannerDrag | null>(null);
  // Drop handlers run between renders; they read the snapshot here.
  const dragRef = useRef<PlannerDrag | null>(null);
  const [overviewDrop, setOverviewDrop] = useState('');
  const stores = useRef<{ editor: ValueStore<EditorFields>; query: ValueStore<string> } | null>(null);
  stores.current ??= { editor: createValueStore(blankEditor()), query: createValueStore('') };
  const { editor, query } = stores.current;
  const setters = useMemo(
    () => ({
      setDrag: (next: PlannerDrag | null) => {
        dragRef.current = next;
        setDragState(next);
      },
      // A save reads the fields here: a driver may type and submit before the next render.
      editorRef: editor as { readonly current: EditorFields },
      setEditor: (next: EditorFields | ((current: EditorFields) => EditorFields)) => editor.set(next),
      setQuery: (next: string) => query.set(next),
    }),
    [editor, query],
  );
  return useMemo(
    () => ({
      mode, setMode, selected, setSelected, focusAt, setFocusAt, hidden, setHidden,
      drag, dragRef: dragRef as { readonly current: PlannerDrag | null }, overviewDrop, setOverviewDrop,
      editor, query, ...setters,
    }),
    [mode, selected, focusAt, hidden, drag, overviewDrop, editor, query, setters],
  );
}

export type PlannerStateValue = ReturnType<typeof usePlannerState>;
