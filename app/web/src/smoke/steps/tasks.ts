// Step 4, the tasks: the completion meter through a completion and a reopening, a reorder by
// drag that is stored, drops that change nothing, and a task dropped on today.
import { itemRows, referenceZone, taskOrder, withWhen, type Workspace } from '../../model';
import { dateKey } from '../../views/dates';
import { all, check, click, drag, fail, find, saveThroughDialog, text, wait } from '../checks';
import { loadStored, storedItems } from '../store';
import { showTab, TASKS_TAB, zonedToday } from '../screens';
import type { Step } from './context';

const TITLES = ['Smoke A', 'Smoke B', 'Smoke C'];

const openRows = (root: ParentNode) => all('.task-section.open .task-row', root);
const openTitles = (root: ParentNode) => openRows(root).map((row) => text(row.querySelector('.row-main')));
const progress = (root: ParentNode) => {
  const bar = root.querySelector('.tasks [role="progressbar"]');
  return bar ? `${bar.getAttribute('aria-valuenow')}/${bar.getAttribute('aria-valuemax')}` : null;
};

export const tasks: Step = async ({ root }) => {
  await showTab(root, TASKS_TAB);
  check(find('section.tasks', root) && progress(root) === null, 'Empty task list has a progress bar');

  for (const title of TITLES) await saveThroughDialog(root, '.tasks-toolbar button.primary', title, '');
  await wait(() => progress(root) === '0/3', 'Unexpected initial progress');

  await click('.task-section.open .task-row:first-of-type button.toggle', root);
  await wait(() => progress(root) === '1/3', 'Missing task progress on completion');
  await click('.task-section.completed .task-row button.toggle', root);
  await wait(() => progress(root) === '0/3', 'Missing task progress after reopening');
  check(all('.task-row.done', root).length === 0, 'Task stayed completed after reopening');

  const [first, , third] = openRows(root);
  if (!first || !third) fail('Task did not move below the last row');
  await drag(first, third, { y: third.getBoundingClientRect().bottom - 2 });
  await wait(() => openTitles(root).join() === 'Smoke B,Smoke C,Smoke A', 'Task did not move below the last row');
  const ordered = await loadStored();
  const stored = taskOrder(itemRows(ordered.data as Workspace)).map((row) => row.item.title);
  check(stored.join() === 'Smoke B,Smoke C,Smoke A', 'Task order was not persisted');

  // B already stands right above C; then a drag let go outside any row.
  const [b, c] = openRows(root);
  await drag(b!, c!, { y: c!.getBoundingClientRect().top + 2 });
  await drag(openRows(root)[0]!, openRows(root)[1]!, { y: openRows(root)[1]!.getBoundingClientRect().top + 2, cancel: true });
  check((await loadStored()).version === ordered.version, 'A canceled or unchanged drop saved a new task order');

  const today = dateKey(await zonedToday());
  const firstTitle = openTitles(root)[0];
  await drag(openRows(root)[0]!, find('.mini button.todaynum', root));
  const row = () => all('.task-row', root).find((r) => text(r.querySelector('.row-main')) === firstTitle);
  await wait(() => text(row()?.querySelector('.time')) === `${today} 10:00`, 'Task did not pick up a date');
  const dated = await loadStored();
  const zone = referenceZone(dated.data as Workspace);
  const task = storedItems(dated.data, 'todo').find(({ value }) => value.title === firstTitle);
  check(task && withWhen(task.value, zone).when === `${today}T10:00`, 'Task date was not persisted');
};
