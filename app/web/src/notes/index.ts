// The notes tab and the note dialog.
export { NoteDialog } from './NoteDialog';
export { NotesScreen } from './NotesScreen';
export { useNoteDialog, type NoteDialogControl } from './session';
