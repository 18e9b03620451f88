// The data operations behind drag and drop: moving an item to a date (and time) and
// reordering tasks. A drag snapshot is taken when the drag starts; a drop re-checks it, so a
// record changed or a zone switched meanwhile raises `stale` instead of moving the wrong thing.

import { fail } from './errors';
import { isEventOrTodo, upgradeItem, type Item } from './records';
import { newOrders } from './new-orders';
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
  // Read before anything else reads `plans`: in a draft it is then still the shared frozen
  // object, whose list order is kept.
  const all = taskOrder(itemRows(workspace));
  const dragged = entryOf(workspace, drag.id);
  const target = entryOf(workspace, targetId);
  const draggedValue = dragged && isEventOrTodo(dragged.value) ? upgradeItem(dragged.value) : null;
  const targetValue = target && isEventOrTodo(target.value) ? upgradeItem(target.value) : null;
  if (draggedValue?.kind !== 'todo' || draggedValue.done !== drag.value.done || targetValue?.kind !== 'todo') {
    fail('stale');
  }
  if (dragged!.conflict === true) fail('conflict');
  if (targetValue.done !== draggedValue.done) return false;

  const section = all.filter((row) => row.item.done === draggedValue.done);
  const from = section.findIndex((row) => row.id === drag.id);
  let to = section.findIndex((row) => row.id === targetId) + (placement === 'after' ? 1 : 0);
  if (to > from) to -= 1;
  if (from === to) return false;
  section.splice(to, 0, ...section.splice(from, 1));

  // The whole list with the section reordered in its places; positions count over all tasks.
  // Only the tasks whose number that order needs changed get a new one; every check runs
  // before the first change.
  let next = 0;
  const wanted = all.map((row) => (row.item.done === draggedValue.done ? section[next++]! : row));
  const inConflict = (id: string) => entryOf(workspace, id)!.conflict === true;
  const changes = newOrders(wanted, inConflict);
  for (const id of changes.keys()) if (inConflict(id)) fail('conflict');
  for (const [id, manualOrder] of changes) {
    stageEdit(workspace, id, { ...upgradeItem(entryOf(workspace, id)!.value as Item), manualOrder });
  }
  return true;
}
