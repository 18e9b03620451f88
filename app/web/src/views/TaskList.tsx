// The task list: the toolbar with the completion meter, then the open and completed sections
// in list order. Rows reorder by drag and drop within their own section.
import { Circle, CircleCheck, GripVertical, Plus } from 'lucide-preact';
import { LIST_COLORS, settingsOf, taskOrder, type ItemRow } from '../model';
import { useShell } from '../shell/services';
import { CompletionMeter } from './CompletionMeter';
import { GROUP_LABELS } from './groups';
import { taskPlacement, usePlanner } from './planner';

export function TaskList() {
  const { t } = useShell();
  const planner = usePlanner();
  const tasks = taskOrder(planner.rows);
  const completed = tasks.filter((row) => row.item.done).length;
  const sections: [string, ItemRow[], boolean][] = [
    ['Open', tasks.filter((row) => !row.item.done), false],
    ['Completed', tasks.filter((row) => row.item.done), true],
  ];
  return (
    <section class="tasks">
      <div class="toolbar tasks-toolbar">
        <h2>{t('Tasks')}</h2>
        {tasks.length > 0 && (
          <CompletionMeter completed={completed} total={tasks.length} label={t('Completed')} slot={planner.meter} />
        )}
        <button type="button" class="primary" onClick={() => planner.openNewItem(planner.selected, '10:00', true)}>
          <Plus aria-hidden="true" />
          <span>{t('New task')}</span>
        </button>
      </div>
      <div class="pane task-sections">
        {sections.map(([title, rows, done]) => (
          <section key={title} class={done ? 'task-section completed' : 'task-section open'}>
            <h3>{t(title)}</h3>
            {rows.length === 0 ? <p class="empty">{t('No tasks here.')}</p> : rows.map((row) => <TaskRow key={row.id} row={row} />)}
          </section>
        ))}
      </div>
    </section>
  );
}

function TaskRow({ row }: { row: ItemRow }) {
  const shell = useShell();
  const { t } = shell;
  const planner = usePlanner();
  const { item } = row;
  const lists = settingsOf(shell.workspace).lists ?? [];
  const list = item.listId === null ? undefined : lists.find((entry) => entry.id === item.listId);
  const target = planner.taskDrop?.id === row.id ? planner.taskDrop.placement : null;
  const classes = ['item-row', 'task-row', item.group, item.done && 'done', planner.drag?.id === row.id && 'dragging', target && `drop-${target}`];
  const dateText = item.day ?? (item.when ? item.when.replace('T', ' ') : '');
  const Toggle = item.done ? CircleCheck : Circle;
  return (
    <div
      role="group"
      class={classes.filter(Boolean).join(' ')}
      draggable
      onDragStart={(event) => planner.startDrag(event, row)}
      onDragEnd={planner.endDrag}
      onDragOver={(event) => {
        const placement = taskPlacement(planner.dragRef.current, row, event);
        if (!placement) {
          if (target) planner.setTaskDrop(null);
          return;
        }
        event.preventDefault();
        if (event.dataTransfer) event.dataTransfer.dropEffect = 'move';
        if (target !== placement) planner.setTaskDrop({ id: row.id, placement });
      }}
      onDragLeave={(event) => {
        const next = event.relatedTarget as Node | null;
        if (next && (event.currentTarget as HTMLElement).contains(next)) return;
        if (planner.taskDrop?.id === row.id) planner.setTaskDrop(null);
      }}
      onDrop={(event) => void planner.dropOnTask(event, row)}
    >
      <GripVertical aria-hidden="true" class="grip" />
      <button
        type="button"
        class="toggle"
        aria-label={t(item.done ? 'Reopen' : 'Complete')}
        disabled={shell.busy}
        onClick={(event) => void planner.toggleDone(row, event.currentTarget as HTMLElement)}
      >
        <Toggle aria-hidden="true" />
      </button>
      <button type="button" class="row-main" dir="auto" onClick={() => planner.openItem(row)}>
        {item.title}
      </button>
      <span class="time">{dateText}</span>
      <span class="list-name">
        {list && <span class="dot" aria-hidden="true" style={{ background: LIST_COLORS[list.color] }} />}
        {list ? list.name : t(GROUP_LABELS[item.group])}
      </span>
    </div>
  );
}
