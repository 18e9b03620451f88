// The planner's page-wide state that the shell owns and its screens share: the board's mode,
// the selected date, the focus time, hidden groups, the drag and its drop targets, the
// editor's fields and the search query. `usePlannerState` is called once, by the main
// component; screens read it through `usePlanner`.
import { useRef, useState } from 'preact/hooks';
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
  const [taskDrop, setTaskDrop] = useState<TaskDropTarget | null>(null);
  const [overviewDrop, setOverviewDrop] = useState('');
  // A save reads the fields here: a driver may type and submit before the next render.
  const editorRef = useRef<EditorFields | null>(null);
  if (!editorRef.current) editorRef.current = blankEditor();
  const [editor, setEditorState] = useState<EditorFields>(editorRef.current);
  const [query, setQuery] = useState('');
  const setEditor = (next: EditorFields | ((current: EditorFields) => EditorFields)) => {
    const value = typeof next === 'function' ? next(editorRef.current!) : next;
    editorRef.current = value;
    setEditorState(value);
  };
  const setDrag = (next: PlannerDrag | null) => {
    dragRef.current = next;
    setDragState(next);
  };
  return {
    mode, setMode, selected, setSelected, focusAt, setFocusAt, hidden, setHidden,
    drag, dragRef, setDrag, taskDrop, setTaskDrop, overviewDrop, setOverviewDrop,
    editor, editorRef: editorRef as { readonly current: EditorFields }, setEditor, query, setQuery,
  };
}

export type PlannerStateValue = ReturnType<typeof usePlannerState>;
