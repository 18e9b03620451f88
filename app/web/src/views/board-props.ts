// The calendar board's interface to the main component, and the day the board hands to each
// of its views. The board and its views share these types from here, so that the views need
// not import the board that renders them.
import type { LanguageCode } from '../i18n';
import type { ItemRow } from '../model';
import type { BoardDropHandler } from './boardDrop';
import type { Block, BoardMode } from './lanes';
import type { Grab } from './snapping';
import type { PlannerDrag } from './state';

// Selection and mode are two-way.
export interface BoardProps {
  locale: LanguageCode;
  now: Date;
  rows: ItemRow[];
  edit: (row: ItemRow) => void;
  add: (date: Date, time?: string) => void;
  focusAt: string;
  drag: PlannerDrag | null;
  startDrag: (event: DragEvent, row: ItemRow, grab?: Grab) => void;
  endDrag: () => void;
  moveToDate: BoardDropHandler;
  selected: Date;
  setSelected: (date: Date) => void;
  mode: BoardMode;
  setMode: (mode: BoardMode) => void;
}

// `count` occurrences fall on the day. `items` are those the list and month views show: all of
// them in the list, the first two in the month. The day and week views show `blocks` instead.
export interface ShownDay {
  date: Date;
  key: string;
  items: ItemRow[];
  count: number;
  blocks: Block[];
}
