// The notes tab and the note dialog's state. The dialog itself (with the rich text editor) is
// imported on its own, when first shown (shell/App.tsx), so nothing here brings it in.
export { NotesScreen } from './NotesScreen';
export { useNoteDialog, type NoteDialogControl } from './session';
