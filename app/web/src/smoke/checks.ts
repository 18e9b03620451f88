// The driver's building blocks. Every check carries its failure text; a failed check raises a
// SmokeFailure with that text, which ends its step (the run goes on with the next one). The
// driver acts as a user would: clicks, typing with input events, drags with one data transfer
// object from the pointer's positions, files dropped on drop zones.
import type { RecordedEvent } from '../boot';
import { settled } from '../shell/settled';

export class SmokeFailure extends Error {}

export function fail(message: string): never {
  throw new SmokeFailure(message);
}

// A test's page build may name one check that fails whatever it finds, to show that the run
// reports it and goes on; the shipped page names none.
const forced = (message: string) => __SMOKE_FORCED_FAILURE__ !== null && message === __SMOKE_FORCED_FAILURE__;

export function check(ok: unknown, message: string): asserts ok {
  if (!ok || forced(message)) fail(message);
}

export const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

const WAIT_TRIES = 80;
const WAIT_GAP_MS = 50;

// Tests the condition up to 80 times, 50 ms apart: 4 seconds for the screen or the store to
// show what the step expects.
export async function wait(test: () => unknown, message: string): Promise<void> {
  for (let tries = 1; ; tries++) {
    if (await test()) {
      check(true, message);
      return;
    }
    if (tries === WAIT_TRIES) fail(message);
    await pause(WAIT_GAP_MS);
  }
}

// Whether `test` held at any change of `root`'s subtree from now on: a state that may come and
// go between two of `wait`'s looks (a check that starts and ends at once) is still seen.
export function watch(root: Node, test: () => unknown): { seen: () => boolean; stop: () => void } {
  let seen = false;
  const observer = new MutationObserver(() => {
    if (!seen && test()) seen = true;
  });
  observer.observe(root, { subtree: true, childList: true, attributes: true, characterData: true });
  return {
    seen: () => seen || !!test(),
    stop: () => observer.disconnect(),
  };
}

export function find<E extends Element = HTMLElement>(selector: string, root: ParentNode = document): E {
  return (root.querySelector(selector) as E | null) ?? fail(`Missing ${selector}`);
}

export const all = <E extends Element = HTMLElement>(selector: string, root: ParentNode = document): E[] =>
  Array.from(root.querySelectorAll(selector)) as E[];

export const text = (element: Element | null | undefined) => element?.textContent?.trim() ?? '';

export async function click(target: Element | string, root?: ParentNode): Promise<void> {
  const element = typeof target === 'string' ? find(target, root) : target;
  (element as HTMLElement).click();
  await settled();
}

// Types into a field the way an input method does: the new value, then an input event.
export async function type(field: HTMLInputElement | HTMLTextAreaElement, value: string): Promise<void> {
  field.value = value;
  field.dispatchEvent(new Event('input', { bubbles: true }));
  await settled();
}

export async function choose(select: HTMLSelectElement, value: string): Promise<void> {
  select.value = value;
  select.dispatchEvent(new Event('change', { bubbles: true }));
  await settled();
}

// Opens the editor through `opener`, fills the title and the date-time (empty for an undated
// task) and submits; the dialog must close.
export async function saveThroughDialog(root: ParentNode, opener: string, title: string, when: string): Promise<void> {
  await click(opener, root);
  const dialog = find<HTMLDialogElement>('dialog.panel', root);
  const form = find<HTMLFormElement>('form.plan-editor', dialog);
  await type(find<HTMLInputElement>('input[type="text"]', form), title);
  await type(find<HTMLInputElement>('input[type="datetime-local"], input[type="date"]', form), when);
  const invalid = Array.from(form.elements).find(
    (element): element is HTMLInputElement => element instanceof HTMLInputElement && !element.checkValidity(),
  );
  if (invalid) fail(`Invalid ${invalid.type} field for ${title}`);
  form.requestSubmit();
  await wait(() => !dialog.open, `Could not save ${title}`);
}

const centre = (element: Element) => {
  const box = element.getBoundingClientRect();
  return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
};

function dragEvent(kind: string, data: DataTransfer, x: number, y: number, related?: Element): DragEvent {
  return new DragEvent(kind, {
    bubbles: true,
    cancelable: true,
    composed: true,
    dataTransfer: data,
    clientX: x,
    clientY: y,
    relatedTarget: related ?? null,
  });
}

export interface DragOptions {
  // The pointer's height over the target; its vertical centre when not given.
  y?: number;
  // Leave the target without dropping, as a user who lets go outside would.
  cancel?: boolean;
}

// Drags `source` onto `target` with one data transfer object: drag-start at the source's
// centre, drag-over at the target's horizontal centre, then the drop, and always drag-end.
export async function drag(source: Element, target: Element, options: DragOptions = {}): Promise<void> {
  if (!(source as HTMLElement).draggable) fail(`Drag unavailable for ${text(source)}`);
  const data = new DataTransfer();
  const from = centre(source);
  source.dispatchEvent(dragEvent('dragstart', data, from.x, from.y));
  await settled();
  try {
    const to = { x: centre(target).x, y: options.y ?? centre(target).y };
    const over = dragEvent('dragover', data, to.x, to.y);
    target.dispatchEvent(over);
    await settled();
    if (!over.defaultPrevented) fail(`Drop unavailable for ${target.className}`);
    if (!options.cancel) {
      target.dispatchEvent(dragEvent('drop', data, to.x, to.y));
      await settled();
    }
  } finally {
    source.dispatchEvent(dragEvent('dragend', data, from.x, from.y));
    await settled();
  }
}

// A drag from outside the page (the file manager): what it carries, and the page's answers to
// hovering, leaving and dropping.
export function outsideDrag(files: File[], plain?: string): DataTransfer {
  const data = new DataTransfer();
  for (const file of files) data.items.add(file);
  if (plain !== undefined) data.setData('text/plain', plain);
  return data;
}

// True when the page accepted the hover (it cancelled drag-enter or drag-over).
export async function hover(target: Element, data: DataTransfer): Promise<boolean> {
  const at = centre(target);
  const enter = dragEvent('dragenter', data, at.x, at.y);
  const over = dragEvent('dragover', data, at.x, at.y);
  target.dispatchEvent(enter);
  target.dispatchEvent(over);
  await settled();
  return enter.defaultPrevented || over.defaultPrevented;
}

export async function leave(target: Element, data: DataTransfer, towards: Element): Promise<void> {
  const at = centre(towards);
  target.dispatchEvent(dragEvent('dragleave', data, at.x, at.y, towards));
  await settled();
}

// True when the page took the drop; a drop it leaves alone would reach the web view.
export async function dropOn(target: Element, data: DataTransfer): Promise<boolean> {
  await hover(target, data);
  const at = centre(target);
  const drop = dragEvent('drop', data, at.x, at.y);
  target.dispatchEvent(drop);
  await settled();
  return drop.defaultPrevented;
}

export type Expected = [event: string, target?: string, reason?: string];

// Each expected event must have been recorded exactly so; a missing target or reason must be
// missing in the record too.
export function checkUsage(recorded: readonly RecordedEvent[], expected: readonly Expected[]): void {
  for (const [event, target, reason] of expected) {
    const seen = recorded.some((entry) => entry[0] === event && entry[1] === target && entry[2] === reason);
    check(seen, `Missing usage event ${[event, target, reason].filter((part) => part).join(' ')}`);
  }
}

// Closes a dialog with its own close button and waits until it is closed or gone.
export async function closePanel(dialog: HTMLDialogElement, message = `Could not close ${dialog.className}`): Promise<void> {
  await click('button.close', dialog);
  await wait(() => !dialog.open || !dialog.isConnected, message);
}

// The button whose text is `label` (the page's text in the shown language), or null.
export const buttonNamed = (root: ParentNode, label: string) =>
  all<HTMLButtonElement>('button', root).find((button) => text(button) === label) ?? null;
