// The note dialog's state, kept by the main component so that it outlives the panel body
// (a confirmation replaces the body for a moment) and resets each time a note is opened.
import { useRef, useState } from 'preact/hooks';
import type { RichDocument } from '../model/document';
import { isNote } from './notes-of';
import { entryOf } from '../model/workspace';
import type { ShellServices } from '../shell/services';
import type { NoteForm } from './note-form';
import type { PdfRequestMemory } from './pdf-email';

export interface NoteState extends NoteForm {
  heading: string;
  rich: boolean;
  valid: boolean;
  record: boolean;
  // Files dropped on the plain text area, handed to the editor once it exists.
  pending: File[];
  // Which opening of the dialog this is: the body and its editor belong to one opening, and
  // work of an earlier one (a file still staging, a close event still on its way) must not
  // reach the next.
  opening: number;
}

export interface NoteDialogControl {
  state: NoteState | null;
  current: () => NoteState | null;
  update: (change: Partial<NoteState>) => void;
  // An update that applies only while `opening` is still the dialog's current opening.
  updateFor: (opening: number) => (change: Partial<NoteState>) => void;
  open: (shell: ShellServices, id: string | null, record?: boolean) => void;
  // The PDF e-mail's request id, kept across openings so that a retry of the same content
  // reuses it.
  pdfMemory: PdfRequestMemory;
}

export const NOTE_FOCUS = '.note-dialog textarea, .note-dialog .note-body';
export const RECORD_FOCUS = '.note-dialog [data-record-button]';

export function useNoteDialog(): NoteDialogControl {
  const [state, setState] = useState<NoteState | null>(null);
  const ref = useRef<NoteState | null>(null);
  const pdfMemory = useRef<PdfRequestMemory>({ key: '', requestId: '' }).current;
  const openings = useRef(0);
  const set = (next: NoteState | null) => {
    ref.current = next;
    setState(next);
  };
  return {
    state,
    pdfMemory,
    current: () => ref.current,
    update: (change) => {
      if (ref.current) set({ ...ref.current, ...change });
    },
    updateFor: (opening) => (change) => {
      if (ref.current?.opening === opening) set({ ...ref.current, ...change });
    },
    open: (shell, id, record = false) => {
      let next: NoteState;
      const opening = ++openings.current;
      if (id !== null) {
        const entry = entryOf(shell.workspaceNow(), id);
        if (entry?.conflict === true) {
          shell.openPanel('phone');
          return;
        }
        if (!entry || !isNote(entry.value)) return;
        const note = entry.value;
        const document: RichDocument | undefined = note.document;
        next = {
          id, snapshot: JSON.stringify(note), title: note.title, body: note.body,
          ...(document ? { document } : {}),
          heading: 'Edit Note', rich: document !== undefined, valid: true, record: true, pending: [], opening,
        };
      } else {
        next = { id: '', snapshot: '', title: '', body: '', heading: record ? 'Record' : 'New Note', rich: false, valid: true, record, pending: [], opening };
      }
      set(next);
      shell.openPanel('note', record && id === null ? RECORD_FOCUS : NOTE_FOCUS);
      if (id === null) shell.startEditorTracking('note');
      else shell.endEditorTracking();
    },
  };
}
