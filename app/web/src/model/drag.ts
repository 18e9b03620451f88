// The data operations behind drag and drop: moving an item to a date (and time) and
// reordering tasks. A drag snapshot is taken when the drag starts; a drop re-checks it, so a
// record changed or a zone switched meanwhile raises `stale` instead of moving the wrong thing.

import { fail } from './errors';
import { isEventOrTodo, upgradeItem, type Item } from './records';
import { itemRows, taskOrder, withWhen } from './rows';
import { utcMidnight } from './time';
import { entryOf, referenceZone, stageEdit, type Workspace } from './workspace';
import { exactLocalTime } from './zones';

export interface DragSnapshot {
  id: string;
  value: Item;
  zone: string;
}

export type Placement = 'before' | 'after';

function draggedItem(workspace: Workspace, id: string): Item {
  const entry = entryOf(workspace, id);
  if (!entry || !isEventOrTodo(entry.value)) fail('stale');
  if (entry.conflict === true) fail('conflict');
  return upgradeItem(entry.value);
}

const pad2 = (value: number) => String(value).padStart(2, '0');

export function moveToDate(workspace: Workspace, drag: DragSnapshot, day: string, minutes?: number): boolean {
  const item = draggedItem(workspace, drag.id);
  const before = drag.value;
  const zone = referenceZone(workspace);
  if (
    item.kind !== before.kind || item.at !== before.at || item.day !== before.day ||
    item.hasTime !== before.hasTime || item.recurrence !== before.recurrence || zone !== drag.zone
  ) {
    fail('stale');
  }
  if (item.recurrence !== 'none') return false;

  if (!item.hasTime && item.day !== null) {
    if (item.day === day) return false;
    stageEdit(workspace, drag.id, { ...item, day, at: utcMidnight(day) });
    return true;
  }

  const current = withWhen(item, zone).when;
  const currentTime = current === null ? null : current.slice(11);
  const time =
    minutes !== undefined ? `${pad2(Math.floor(minutes / 60))}:${pad2(minutes % 60)}` : (currentTime ?? '10:00');
  const target = `${day}T${time}`;
  if (target === current) return false;
  // Moving to another day keeps seconds and milliseconds; another time of day starts on the minute.
  const kept = item.at !== null && time === currentTime ? ((item.at % 60000) + 60000) % 60000 : 0;
  stageEdit(workspace, drag.id, { ...item, hasTime: true, day: null, at: exactLocalTime(target, zone) + kept });
  return true;
}

export function reorderTask(workspace: Workspace, drag: DragSnapshot, targetId: string, placement: Placement): boolean {
  if (drag.id === targetId) return false;
  const dragged = entryOf(workspace, drag.id);
  const target = entryOf(workspace, targetId);
  const draggedValue = dragged && isEventOrTodo(dragged.value) ? upgradeItem(dragged.value) : null;
  const targetValue = target && isEventOrTodo(target.value) ? upgradeItem(target.value) : null;
  if (draggedValue?.kind !== 'todo' || draggedValue.done !== drag.value.done || targetValue?.kind !== 'todo') {
    fail('stale');
  }
  if (dragged!.conflict === true) fail('conflict');
  if (targetValue.done !== draggedValue.done) return false;

  const all = taskOrder(itemRows(workspace));
  const section = all.filter((row) => row.item.done === draggedValue.done).map((row) => row.id);
  const from = section.indexOf(drag.id);
  let to = section.indexOf(targetId) + (placement === 'after' ? 1 : 0);
  if (to > from) to -= 1;
  if (from === to) return false;
  section.splice(to, 0, ...section.splice(from, 1));

  // Positions count over all tasks; every check runs before the first change.
  const changes: [string, Item][] = [];
  let next = 0;
  all.forEach((row, n) => {
    const id = row.item.done === draggedValue.done ? section[next++]! : row.id;
    const entry = entryOf(workspace, id)!;
    const value = upgradeItem(entry.value as Item);
    if (value.manualOrder === n) return;
    if (entry.conflict === true) fail('conflict');
    changes.push([id, { ...value, manualOrder: n }]);
  });
  for (const [id, value] of changes) stageEdit(workspace, id, value);
  return true;
}
