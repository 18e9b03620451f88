// The task list: the toolbar with the completion meter, then the open and completed sections
// in list order. Rows reorder by drag and drop within their own section. Each section mounts
// the rows in view (shell/WindowedList.tsx) and a drag near the list's edges scrolls it. Rows
// are memoised on their record and on what they show of the drag; the row under a dragged
// task is state of this list alone, and busy reaches only the toggles (BusyContext).
import { Circle, CircleCheck, GripVertical, Plus } from 'lucide-preact';
import { memo } from 'preact/compat';
import { useCallback, useContext, useMemo, useRef, useState } from 'preact/hooks';
import { LIST_COLORS, settingsOf, taskOrder, type ItemRow, type Placement } from '../model';
import { BusyContext, useShell } from '../shell/services';
import { edgeScroller, WindowedList } from '../shell/WindowedList';
import { CompletionMeter } from './CompletionMeter';
import { GROUP_LABELS } from './groups';
import { taskPlacement, usePlanner, type Planner } from './planner';
import type { TaskDropTarget } from './state';

// What a row does, made once per list and reading the planner of the latest render.
interface RowActions {
  startDrag: (event: DragEvent, row: ItemRow) => void;
  endDrag: () => void;
  over: (event: DragEvent, row: ItemRow, shown: Placement | null) => void;
  leave: (event: DragEvent, row: ItemRow) => void;
  drop: (event: DragEvent, row: ItemRow) => void;
  toggle: (row: ItemRow, button: HTMLElement) => void;
  open: (row: ItemRow) => void;
}

export function TaskList() {
  const { t, workspace } = useShell();
  const planner = usePlanner();
  const tasks = useMemo(() => taskOrder(planner.rows), [planner.rows]);
  const completed = useMemo(() => tasks.filter((row) => row.item.done), [tasks]);
  const open = useMemo(() => tasks.filter((row) => !row.item.done), [tasks]);
  const lists = settingsOf(workspace).lists;
  const listsById = useMemo(() => new Map((lists ?? []).map((list) => [list.id, list])), [lists]);
  // The row a dragged task hovers, shown only while a drag goes on.
  const [hovered, setHovered] = useState<TaskDropTarget | null>(null);
  const target = planner.drag ? hovered : null;
  const pane = useRef<HTMLDivElement>(null);
  const edge = useMemo(() => edgeScroller(pane), []);
  const latest = useRef<{ planner: Planner; target: TaskDropTarget | null }>({ planner, target });
  latest.current = { planner, target };

  const actions = useMemo<RowActions>(() => {
    const current = () => latest.current.planner;
    return {
      startDrag: (event, row) => {
        setHovered(null);
        current().startDrag(event, row);
      },
      endDrag: () => {
        edge.stop();
        setHovered(null);
        current().endDrag();
      },
      over: (event, row, shown) => {
        const placement = taskPlacement(current().dragRef.current, row, event);
        if (!placement) {
          if (shown) setHovered(null);
          return;
        }
        event.preventDefault();
        if (event.dataTransfer) event.dataTransfer.dropEffect = 'move';
        if (shown !== placement) setHovered({ id: row.id, placement });
      },
      leave: (event, row) => {
        const next = event.relatedTarget as Node | null;
        if (next && (event.currentTarget as HTMLElement).contains(next)) return;
        if (latest.current.target?.id === row.id) setHovered(null);
      },
      drop: (event, row) => {
        edge.stop();
        setHovered(null);
        void current().dropOnTask(event, row);
      },
      toggle: (row, button) => void current().toggleDone(row, button),
      open: (row) => current().openItem(row),
    };
  }, [edge]);

  const sections: [string, ItemRow[], boolean][] = [
    ['Open', open, false],
    ['Completed', completed, true],
  ];
  const dragged = planner.drag?.id ?? null;
  return (
    <section class="tasks">
      <div class="toolbar tasks-toolbar">
        <h2>{t('Tasks')}</h2>
        {tasks.length > 0 && (
          <CompletionMeter completed={completed.length} total={tasks.length} label={t('Completed')} slot={planner.meter} />
        )}
        <button type="button" class="primary" onClick={() => planner.openNewItem(planner.selected, '10:00', true)}>
          <Plus aria-hidden="true" />
          <span>{t('New task')}</span>
        </button>
      </div>
      <div
        ref={pane}
        class="pane task-sections"
        onDragOver={(event) => {
          if (latest.current.planner.dragRef.current?.value.kind === 'todo') edge.over(event);
        }}
      >
        {sections.map(([title, rows, done]) => (
          <section key={title} class={done ? 'task-section completed' : 'task-section open'}>
            <h3>{t(title)}</h3>
            {rows.length === 0 ? (
              <p class="empty">{t('No tasks here.')}</p>
            ) : (
              <TaskRows
                rows={rows}
                pane={pane}
                dragged={dragged}
                target={target}
                listsById={listsById}
                t={t}
                actions={actions}
              />
            )}
          </section>
        ))}
      </div>
    </section>
  );
}

interface TaskRowsProps {
  rows: ItemRow[];
  pane: { readonly current: HTMLElement | null };
  dragged: string | null;
  target: TaskDropTarget | null;
  listsById: Map<number, { name: string; color: number }>;
  t: (key: string) => string;
  actions: RowActions;
}

function TaskRows({ rows, pane, dragged, target, listsById, t, actions }: TaskRowsProps) {
  const keyOf = useCallback((index: number) => rows[index]!.id, [rows]);
  return (
    <WindowedList
      class="task-rows"
      count={rows.length}
      keyOf={keyOf}
      scroller={pane}
      estimate={46}
      gap={6}
      keep={dragged}
      row={(index, shift) => {
        const row = rows[index]!;
        const { listId } = row.item;
        const list = listId === null ? undefined : listsById.get(listId);
        return (
          <TaskRow
            key={row.id}
            row={row}
            shift={shift}
            listName={list ? list.name : t(GROUP_LABELS[row.item.group])}
            listColor={list ? LIST_COLORS[list.color] : null}
            dragging={dragged === row.id}
            drop={target?.id === row.id ? target.placement : null}
            t={t}
            actions={actions}
          />
        );
      }}
    />
  );
}

interface TaskRowProps {
  row: ItemRow;
  shift: number;
  listName: string;
  listColor: string | null;
  dragging: boolean;
  drop: Placement | null;
  t: (key: string) => string;
  actions: RowActions;
}

const TaskRow = memo(function TaskRow({ row, shift, listName, listColor, dragging, drop, t, actions }: TaskRowProps) {
  const { item } = row;
  const classes = ['item-row', 'task-row', item.group, item.done && 'done', dragging && 'dragging', drop && `drop-${drop}`];
  const dateText = item.day ?? (item.when ? item.when.replace('T', ' ') : '');
  return (
    <div
      role="group"
      class={classes.filter(Boolean).join(' ')}
      style={shift ? { marginTop: `${shift}px` } : undefined}
      draggable
      onDragStart={(event) => actions.startDrag(event, row)}
      onDragEnd={actions.endDrag}
      onDragOver={(event) => actions.over(event, row, drop)}
      onDragLeave={(event) => actions.leave(event, row)}
      onDrop={(event) => actions.drop(event, row)}
    >
      <GripVertical aria-hidden="true" class="grip" />
      <RowToggle row={row} label={t(item.done ? 'Reopen' : 'Complete')} toggle={actions.toggle} />
      <button type="button" class="row-main" dir="auto" onClick={() => actions.open(row)}>
        {item.title}
      </button>
      <span class="time">{dateText}</span>
      <span class="list-name">
        {listColor !== null && <span class="dot" aria-hidden="true" style={{ background: listColor }} />}
        {listName}
      </span>
    </div>
  );
});

// The toggle is the one part of a row that shows busy.
function RowToggle({ row, label, toggle }: { row: ItemRow; label: string; toggle: RowActions['toggle'] }) {
  const busy = useContext(BusyContext);
  const Toggle = row.item.done ? CircleCheck : Circle;
  return (
    <button
      type="button"
      class="toggle"
      aria-label={label}
      disabled={busy}
      onClick={(event) => toggle(row, event.currentTarget as HTMLElement)}
    >
      <Toggle aria-hidden="true" />
    </button>
  );
}
