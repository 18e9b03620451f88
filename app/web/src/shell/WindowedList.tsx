// A long list that mounts only the rows near the scrolled view (TanStack's framework-free
// virtualiser works out which), inside a container whose padding stands in for the rows
// above and below, so the scrollbar keeps the whole list's height. The rows stay plain
// children of the container, in list order, so keyboard order and selectors see one list.
// The row holding focus, and the one being dragged, stay mounted wherever the list scrolls,
// and the rows around a focused one are mounted at once, so Tab always finds the next row.
import {
  defaultRangeExtractor,
  elementScroll,
  observeElementOffset,
  observeElementRect,
  Virtualizer,
  type Range,
  type VirtualizerOptions,
} from '@tanstack/virtual-core';
import type { ComponentChildren } from 'preact';
import { useCallback, useLayoutEffect, useMemo, useReducer, useRef, useState } from 'preact/hooks';

// Rows mounted beyond each edge of the view, and around the focused row.
const MARGIN = 8;

export interface WindowedListProps {
  count: number;
  keyOf: (index: number) => string;
  // The scrolling element the list lies in (not necessarily its parent).
  scroller: { readonly current: HTMLElement | null };
  // A row's height until one is measured; the first measured row's height then stands for
  // the rows not yet mounted.
  estimate: number;
  // The space between rows.
  gap: number;
  // True where the container's own flex gap makes that space; otherwise each row's margin
  // does (`.item-row + .item-row`).
  flexGap?: boolean;
  // A row kept mounted wherever the list scrolls (the dragged row, whose drag events end on it).
  keep?: string | null;
  class: string;
  // `shift` is a row's top margin where rows before it are not mounted, or 0.
  row: (index: number, shift: number) => ComponentChildren;
}

type ListVirtualizer = Virtualizer<HTMLElement, HTMLElement>;

// An element's top in layout (transforms such as an entrance animation left out).
function layoutTop(element: HTMLElement | null): number {
  let top = 0;
  for (let node = element; node; node = node.offsetParent as HTMLElement | null) top += node.offsetTop;
  return top;
}

export function WindowedList(props: WindowedListProps) {
  const { count, keyOf, scroller, estimate, gap, flexGap = false, keep = null } = props;
  const [, rerender] = useReducer((n: number) => n + 1, 0);
  const container = useRef<HTMLDivElement>(null);
  const [typical, setTypical] = useState(estimate);
  const [margin, setMargin] = useState(0);
  const [focused, setFocused] = useState<string | null>(null);
  const rendered = useRef<string[]>([]);

  const indexOf = useCallback(
    (key: string | null) => {
      if (key === null) return -1;
      for (let index = 0; index < count; index++) if (keyOf(index) === key) return index;
      return -1;
    },
    [count, keyOf],
  );
  const rangeExtractor = useCallback(
    (range: Range) => {
      const indexes = new Set(defaultRangeExtractor(range));
      const around = indexOf(focused);
      if (around >= 0) {
        for (let index = Math.max(0, around - MARGIN); index <= Math.min(count - 1, around + MARGIN); index++) indexes.add(index);
      }
      const kept = indexOf(keep);
      if (kept >= 0) indexes.add(kept);
      return [...indexes].sort((a, b) => a - b);
    },
    [indexOf, focused, keep, count],
  );
  const estimateSize = useCallback(() => typical, [typical]);

  const options: VirtualizerOptions<HTMLElement, HTMLElement, string> = {
    count,
    getScrollElement: () => scroller.current,
    estimateSize,
    getItemKey: keyOf,
    rangeExtractor,
    overscan: MARGIN,
    gap,
    scrollMargin: margin,
    observeElementRect,
    observeElementOffset,
    scrollToFn: elementScroll,
    // Unrounded: rounded heights would drift from the rows by a pixel every few rows.
    measureElement: (element, entry) => entry?.borderBoxSize?.[0]?.blockSize ?? element.getBoundingClientRect().height,
    onChange: () => rerender(0),
  };
  const virtualizer = useMemo(() => new Virtualizer(options), []) as ListVirtualizer;
  virtualizer.setOptions(options as ListVirtualizer['options']);

  useLayoutEffect(() => virtualizer._didMount(), [virtualizer]);
  // A new typical height stands for every row not measured yet.
  useLayoutEffect(() => virtualizer.measure(), [virtualizer, typical]);
  useLayoutEffect(() => {
    virtualizer._willUpdate();
    const list = container.current;
    const scroll = scroller.current;
    if (!list || !scroll) return;
    const top = layoutTop(list) - layoutTop(scroll) - scroll.clientTop;
    if (Math.abs(top - margin) >= 1) setMargin(top);
    const rows = list.children;
    const items = virtualizer.getVirtualItems();
    for (let n = 0; n < rows.length && n < items.length; n++) {
      const row = rows[n] as HTMLElement;
      row.setAttribute('data-index', String(items[n]!.index));
      virtualizer.measureElement(row);
    }
    const height = rows[0]?.getBoundingClientRect().height ?? 0;
    if (height > 0 && Math.abs(height - typical) > 0.01) setTypical(height);
  });

  const items = virtualizer.getVirtualItems();
  const total = virtualizer.getTotalSize();
  rendered.current = items.map((item) => item.key as string);
  const children: ComponentChildren[] = [];
  let previous: (typeof items)[number] | undefined;
  for (const item of items) {
    const skipped = previous !== undefined && item.index !== previous.index + 1;
    const shift = skipped ? item.start - previous!.end - (flexGap ? gap : 0) : 0;
    children.push(props.row(item.index, shift));
    previous = item;
  }
  // Before the scroller has a height (one sized by its content) no row is in view: the whole
  // height then stands in for the rows, which gives the scroller its height.
  const top = items.length > 0 ? items[0]!.start - margin : 0;
  const bottom = items.length > 0 ? Math.max(0, total - (items[items.length - 1]!.end - margin)) : total;

  // Focus moves by Tab or a click; the row it lands in is found by its place among the
  // container's children, which follow the rendered keys.
  const rowOf = (target: EventTarget | null): string | null => {
    const list = container.current;
    if (!list || !(target instanceof Node)) return null;
    let node: Node | null = target;
    while (node && node.parentNode !== list) node = node.parentNode;
    if (!node) return null;
    const place = Array.prototype.indexOf.call(list.children, node);
    return rendered.current[place] ?? null;
  };

  return (
    <div
      ref={container}
      class={props.class}
      style={{ paddingTop: `${top}px`, paddingBottom: `${bottom}px` }}
      onFocusIn={(event) => {
        const key = rowOf(event.target);
        if (key !== focused) setFocused(key);
      }}
      onFocusOut={(event) => {
        if (rowOf(event.relatedTarget) === null) setFocused(null);
      }}
    >
      {children}
    </div>
  );
}

// Scrolls `scroller` while a drag hovers near its top or bottom edge: each frame by a step
// that grows towards the edge, for as long as dragover events keep coming (they come every
// few hundred milliseconds even while the pointer rests).
export function edgeScroller(scroller: { readonly current: HTMLElement | null }) {
  const EDGE = 48;
  const STEP = 20;
  let pointer = 0;
  let lastOver = 0;
  let running = false;
  const step = () => {
    const element = scroller.current;
    if (!element || performance.now() - lastOver > 600) {
      running = false;
      return;
    }
    const box = element.getBoundingClientRect();
    const fromTop = pointer - box.top;
    const fromBottom = box.bottom - pointer;
    let delta = 0;
    if (fromTop < EDGE) delta = -Math.ceil((STEP * (EDGE - Math.max(0, fromTop))) / EDGE);
    else if (fromBottom < EDGE) delta = Math.ceil((STEP * (EDGE - Math.max(0, fromBottom))) / EDGE);
    if (delta === 0) {
      running = false;
      return;
    }
    element.scrollTop += delta;
    requestAnimationFrame(step);
  };
  return {
    over(event: DragEvent) {
      pointer = event.clientY;
      lastOver = performance.now();
      if (!running) {
        running = true;
        requestAnimationFrame(step);
      }
    },
    stop() {
      lastOver = 0;
    },
  };
}
