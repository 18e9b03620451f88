// The reorder that numbers every task by its position, as the page did before it changed only
// the numbers the new order needs: the oracle of the reorder's property tests.
import {
  entryOf, fail, isEventOrTodo, itemRows, stageEdit, upgradeItem, compareWhen,
  type DragSnapshot, type Item, type ItemRow, type Placement, type Workspace,
} from '../../src/model';

function taskOrder(rows: ItemRow[]): ItemRow[] {
  const order = (row: ItemRow) => (typeof row.item.manualOrder === 'number' ? row.item.manualOrder : -1);
  const created = (row: ItemRow) => (Number.isFinite(row.item.createdAt) ? row.item.createdAt : 0);
  return rows
    .filter((row) => row.item.kind === 'todo')
    .sort(
      (a, b) =>
        order(a) - order(b) ||
        compareWhen(a.item.when, b.item.when) ||
        created(a) - created(b) ||
        (a.id < b.id ? -1 : a.id > b.id ? 1 : 0),
    );
}

export const oracleTaskOrder = taskOrder;

export function renumberingReorder(workspace: Workspace, drag: DragSnapshot, targetId: string, placement: Placement): boolean {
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
