// Rich note documents (version 1): validation that rebuilds a document from nothing but the
// allowed nodes, attributes and marks, and the plain-text form of a document. A rebuilt node
// lists its members as type, attrs, text, marks, content: records are compared by JSON text.

import { fail } from './errors';
import { isRecordId } from './ids';
import { hasOwn, isIntegerIn, isNonBlank, isObject, type JsonObject } from './values';

export interface Mark {
  type: string;
  attrs?: { href: string };
}

export interface DocNode {
  type: string;
  attrs?: Record<string, unknown>;
  text?: string;
  marks?: Mark[];
  content?: DocNode[];
}

export interface RichDocument {
  version: 1;
  doc: DocNode;
}

const MAX_NODES = 20000;
const MAX_DEPTH = 32;
const MAX_ASSETS = 20;
const MAX_NAME = 180;
const MAX_LINK = 2048;
const MAX_MARKS = 6;

const BLOCK = ['paragraph', 'heading', 'blockquote', 'bulletList', 'orderedList', 'taskList', 'codeBlock',
  'horizontalRule', 'image', 'fileAttachment'];
const INLINE = ['text', 'hardBreak'];
const NODE_KEYS = new Set(['type', 'attrs', 'content', 'marks', 'text']);
const MARK_TYPES = new Set(['bold', 'italic', 'strike', 'underline', 'code', 'link']);
const LINK_KEYS = new Set(['href', 'target', 'rel', 'class', 'title']);

interface Rule {
  children: string[];
  min: number;
  // Attributes accepted on input; those that `attrs` does not return are dropped.
  accepts: string[];
  attrs?: (attrs: JsonObject, state: State) => Record<string, unknown>;
  firstParagraph?: boolean;
}

interface State {
  nodes: number;
  assets: Set<string>;
}

export const isAssetId = isRecordId;

function isAttachmentName(value: unknown): value is string {
  return isNonBlank(value) && value.length <= MAX_NAME && !/[\u0000-\u001f\u007f]/.test(value);
}

function attachmentAttrs(attrs: JsonObject, state: State): Record<string, unknown> {
  const { assetId, name } = attrs;
  if (!isAssetId(assetId) || !isAttachmentName(name)) fail('invalid_document');
  state.assets.add(assetId);
  if (state.assets.size > MAX_ASSETS) fail('invalid_document');
  return { assetId, name };
}

const RULES: Record<string, Rule> = {
  doc: { children: BLOCK, min: 1, accepts: [] },
  blockquote: { children: BLOCK, min: 1, accepts: [] },
  paragraph: { children: INLINE, min: 0, accepts: [] },
  heading: {
    children: INLINE, min: 0, accepts: ['level'],
    attrs: ({ level }) => {
      if (level !== 1 && level !== 2 && level !== 3) fail('invalid_document');
      return { level };
    },
  },
  bulletList: { children: ['listItem'], min: 1, accepts: [] },
  orderedList: {
    children: ['listItem'], min: 1, accepts: ['start', 'type'],
    attrs: (attrs) => {
      const start = hasOwn(attrs, 'start') ? attrs.start : 1;
      if (!isIntegerIn(start, 1, 1000000)) fail('invalid_document');
      return { start };
    },
  },
  taskList: { children: ['taskItem'], min: 1, accepts: [] },
  listItem: { children: BLOCK, min: 1, accepts: [], firstParagraph: true },
  taskItem: {
    children: BLOCK, min: 1, accepts: ['checked'], firstParagraph: true,
    attrs: ({ checked }) => {
      if (typeof checked !== 'boolean') fail('invalid_document');
      return { checked };
    },
  },
  codeBlock: { children: ['text'], min: 0, accepts: ['language'] },
  horizontalRule: { children: [], min: 0, accepts: [] },
  image: { children: [], min: 0, accepts: ['assetId', 'name'], attrs: attachmentAttrs },
  fileAttachment: { children: [], min: 0, accepts: ['assetId', 'name'], attrs: attachmentAttrs },
  text: { children: [], min: 0, accepts: [] },
  hardBreak: { children: [], min: 0, accepts: [] },
};

export function isAllowedLink(value: unknown): boolean {
  if (typeof value !== 'string' || value.length > MAX_LINK) return false;
  if (!/^https?:\/\//i.test(value)) return false;
  if (/[\s\u0000-\u001f\u007f-\u009f]/.test(value)) return false;
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return false;
  }
  return url.hostname !== '' && url.username === '' && url.password === '';
}

function checkMarks(value: unknown): Mark[] {
  if (!Array.isArray(value) || value.length > MAX_MARKS) fail('invalid_document');
  const seen = new Set<string>();
  return value.map((mark: unknown): Mark => {
    if (!isObject(mark) || Object.keys(mark).some((key) => key !== 'type' && key !== 'attrs')) fail('invalid_document');
    const { type, attrs } = mark;
    if (typeof type !== 'string' || !MARK_TYPES.has(type) || seen.has(type)) fail('invalid_document');
    seen.add(type);
    if (type === 'link') {
      if (!isObject(attrs) || Object.keys(attrs).some((key) => !LINK_KEYS.has(key))) fail('invalid_document');
      if (!isAllowedLink(attrs.href)) fail('invalid_document');
      return { type, attrs: { href: attrs.href as string } };
    }
    if (hasOwn(mark, 'attrs') && !(isObject(attrs) && Object.keys(attrs).length === 0)) fail('invalid_document');
    return { type };
  });
}

function checkNode(value: unknown, allowed: readonly string[], depth: number, state: State): DocNode {
  state.nodes += 1;
  if (state.nodes > MAX_NODES || depth > MAX_DEPTH) fail('invalid_document');
  if (!isObject(value) || Object.keys(value).some((key) => !NODE_KEYS.has(key))) fail('invalid_document');
  const { type, attrs, content, marks, text } = value;
  if (typeof type !== 'string' || !allowed.includes(type)) fail('invalid_document');
  if (hasOwn(value, 'attrs') && !isObject(attrs)) fail('invalid_document');
  if (hasOwn(value, 'content') && !Array.isArray(content)) fail('invalid_document');
  if (type !== 'text' && hasOwn(value, 'text')) fail('invalid_document');
  const rule = RULES[type]!;

  const given = (attrs as JsonObject | undefined) ?? {};
  if (Object.keys(given).some((key) => !rule.accepts.includes(key))) fail('invalid_document');
  const node: DocNode = { type };
  if (rule.attrs) node.attrs = rule.attrs(given, state);

  const children = (content as unknown[] | undefined) ?? [];
  if (rule.firstParagraph && !(isObject(children[0]) && children[0].type === 'paragraph')) fail('invalid_document');
  if (type === 'codeBlock' && children.some((child) => !isObject(child) || hasOwn(child, 'marks'))) fail('invalid_document');
  if (type === 'text') {
    if (typeof text !== 'string' || text === '') fail('invalid_document');
    node.text = text;
  }

  if (hasOwn(value, 'marks')) {
    if (type !== 'text' && type !== 'hardBreak') fail('invalid_document');
    const checked = checkMarks(marks);
    if (checked.length > 0) node.marks = checked;
  }

  if (children.length < rule.min) fail('invalid_document');
  const rebuilt = children.map((child) => checkNode(child, rule.children, depth + 1, state));
  if (rebuilt.length > 0) node.content = rebuilt;
  return node;
}

export function validateDocument(value: unknown): RichDocument {
  if (!isObject(value) || Object.keys(value).some((key) => key !== 'version' && key !== 'doc')) fail('invalid_document');
  if (value.version !== 1) fail('invalid_document');
  const state: State = { nodes: 0, assets: new Set() };
  return { version: 1, doc: checkNode(value.doc, ['doc'], 0, state) };
}

const JOINED_TIGHT = new Set(['paragraph', 'heading', 'codeBlock']);

export function documentToText(document: RichDocument): string {
  const textOf = (node: DocNode): string => {
    if (node.type === 'text') return node.text ?? '';
    if (node.type === 'hardBreak') return '\n';
    if (node.type === 'image' || node.type === 'fileAttachment') return String(node.attrs?.name ?? '');
    if (!node.content) return '';
    return node.content.map(textOf).join(JOINED_TIGHT.has(node.type) ? '' : '\n');
  };
  return textOf(document.doc);
}

// One element per distinct attachment id, in order of first appearance (depth first); `image`
// when any node with that id is a photo.
export function attachmentInventory(document: RichDocument): { id: string; image: boolean }[] {
  const found = new Map<string, { id: string; image: boolean }>();
  const visit = (node: DocNode): void => {
    if (!isObject(node)) return;
    if (node.type === 'image' || node.type === 'fileAttachment') {
      const id = node.attrs?.assetId;
      if (typeof id === 'string') {
        const known = found.get(id) ?? { id, image: false };
        known.image ||= node.type === 'image';
        found.set(id, known);
      }
    }
    if (Array.isArray(node.content)) node.content.forEach(visit);
  };
  if (isObject(document)) visit(document.doc);
  return [...found.values()];
}
