// JSON text of deeply frozen trees, kept per object: a frozen object's text cannot change, so a
// tree that shares most of its objects with the last one written (as copy-on-write drafts
// leave it) is written by reusing their texts and joining them. The result is the same text
// JSON.stringify gives: members in Object.keys order, members whose value has no JSON form
// left out, and such values inside arrays written as null.
//
// Only the top `COMPOSED_LEVELS` levels are joined from their members (a workspace, its
// `plans`, an entry); below them each object is written whole by JSON.stringify and its text
// kept. A frozen object is taken to be frozen all the way down, as immer leaves its results.

const COMPOSED_LEVELS = 3;
const texts = new WeakMap<object, string>();

function isPlainContainer(value: object): boolean {
  if (Array.isArray(value)) return Object.getPrototypeOf(value) === Array.prototype;
  const proto = Object.getPrototypeOf(value);
  // An own toJSON would replace the object's members; JSON.stringify handles that case.
  return (proto === Object.prototype || proto === null) && typeof (value as { toJSON?: unknown }).toJSON !== 'function';
}

// Whether the text last written may be kept: false once an object in it was not frozen.
let keepable = true;

function compose(value: object, levels: number): string {
  if (Array.isArray(value)) {
    let text = '[';
    for (let i = 0; i < value.length; i++) {
      if (i > 0) text += ',';
      text += write(value[i], levels) ?? 'null';
    }
    return text + ']';
  }
  const record = value as Record<string, unknown>;
  let text = '{';
  let first = true;
  for (const key of Object.keys(record)) {
    const member = write(record[key], levels);
    if (member === undefined) continue;
    text += (first ? '' : ',') + JSON.stringify(key) + ':' + member;
    first = false;
  }
  return text + '}';
}

function write(value: unknown, levels: number): string | undefined {
  if (typeof value !== 'object' || value === null) return JSON.stringify(value);
  const known = texts.get(value);
  if (known !== undefined) return known;
  if (levels === 0 || !isPlainContainer(value)) {
    const text = JSON.stringify(value);
    if (text !== undefined && Object.isFrozen(value)) texts.set(value, text);
    else keepable = false;
    return text;
  }
  // Kept only when this object and every object written inside it are frozen.
  const outer = keepable;
  keepable = true;
  const text = compose(value, levels - 1);
  if (keepable && Object.isFrozen(value)) texts.set(value, text);
  else keepable = false;
  keepable &&= outer;
  return text;
}

// The text of `value`, as JSON.stringify(value) writes it.
export function frozenJson(value: unknown): string | undefined {
  return write(value, COMPOSED_LEVELS);
}
