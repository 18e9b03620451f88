// Step 3, the calendar: an empty board, a cancelled draft, a saved event, and three drags of
// it: sideways at its own height, half an hour lower, and onto another day of the month view.
import { referenceZone, withWhen, type Workspace } from '../../model';
import { addDays, dateKey, weekStart } from '../../views/dates';
import { all, check, click, drag, fail, find, saveThroughDialog, text, wait } from '../checks';
import { CALENDAR_TAB, showTab, zonedToday } from '../screens';
import { loadStored, storedItems } from '../store';
import type { Step } from './context';

const TITLE = 'Mirabont 일정';

// The block of the event in the day column of `day`, and its time label.
const block = (root: ParentNode, day: string) =>
  all<HTMLButtonElement>(`.week .day[aria-label="${day}"] button.event`, root).find((b) => b.title.endsWith(TITLE));
const blockTime = (button: HTMLButtonElement | undefined) => button?.title.slice(0, 5);

const cellOf = (root: ParentNode, day: string) =>
  root.querySelector(`.month-board button.daynum[aria-label="${day}"]`)?.closest('.cell') ?? null;
const strip = (root: ParentNode, day: string) =>
  Array.from(cellOf(root, day)?.querySelectorAll<HTMLButtonElement>('button.strip') ?? []).find((b) => b.title === TITLE);

export const calendar: Step = async ({ root }) => {
  await showTab(root, CALENDAR_TAB);
  await click('.board .segments button:nth-of-type(2)', root);
  check(all('.week button.event', root).length === 0 && storedItems((await loadStored()).data, 'event').length === 0,
    'Unexpected sample calendar');

  await click('.board button.primary.add', root);
  const panel = find<HTMLDialogElement>('dialog.panel[data-kind="edit"]', root);
  const form = find<HTMLFormElement>('form.plan-editor', panel);
  // The "All day" switch, then "Set reminder times".
  const [allDay, reminders] = all<HTMLInputElement>('input[role="switch"]', form);
  if (!allDay || !reminders) fail('Missing input[role="switch"]');
  await click(allDay);
  find('input[type="date"]', form);
  await click(reminders);
  find('input[placeholder="10, 60"]', form);
  await click(allDay);
  find('input[type="datetime-local"]', form);
  await click('.actions button.plain', form);
  await wait(async () => !panel.open && storedItems((await loadStored()).data, 'event').length === 0,
    'Cancel did not discard the draft');

  const tuesday = addDays(weekStart(await zonedToday()), 2);
  const [d0, d1, d2] = [0, 1, 2].map((n) => dateKey(addDays(tuesday, n))) as [string, string, string];
  await saveThroughDialog(root, '.board button.primary.add', TITLE, `${d0}T10:10`);
  const stored = await loadStored();
  const saved = storedItems(stored.data, 'event').find(({ value }) => value.title === TITLE);
  const zone = referenceZone(stored.data as Workspace);
  check(saved && stored.version >= 1 && withWhen(saved.value, zone).when === `${d0}T10:10`, 'Could not reload the new event');

  await wait(() => block(root, d0), 'Could not reload the new event');
  const source = block(root, d0)!;
  const ownHeight = source.getBoundingClientRect();
  await drag(source, find(`.day[aria-label="${d1}"] .slot[aria-label="${d1} 10:00"]`, root), {
    y: ownHeight.top + ownHeight.height / 2,
  });
  await wait(() => block(root, d1) && !block(root, d0), 'Event did not move to the next day');
  check(blockTime(block(root, d1)) === '10:10', 'A horizontal drag changed the event time');

  const moved = block(root, d1)!;
  const slot = find(`.day[aria-label="${d1}"] .slot[aria-label="${d1} 11:00"]`, root);
  const from = moved.getBoundingClientRect();
  await drag(moved, slot, { y: from.top + from.height / 2 + slot.getBoundingClientRect().height / 2 });
  await wait(() => blockTime(block(root, d1)) === '10:45', 'Event did not snap to 10:45');

  await click('.board .segments button:nth-of-type(3)', root);
  await wait(() => strip(root, d1), 'Event did not move in the month view');
  const cell = cellOf(root, d2);
  if (!cell) fail('Event did not move in the month view');
  await drag(strip(root, d1)!, cell);
  await wait(() => strip(root, d2) && !strip(root, d1), 'Event did not move in the month view');
  check(text(strip(root, d2)!.querySelector('.time')) === '10:45', 'Month drop did not preserve the event time');
  await click('.board .segments button:nth-of-type(2)', root);
};
