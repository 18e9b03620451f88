// Backups and note packages: the formats, the merge and the page flows over them. The note
// dialog uses `downloadNote` and `importNote` (with `PACKAGE_EXTENSION` for its file input).
export { backupText, buildBackup, readBackupFile, validateBackup, type Backup, type BackupRecord } from './backup';
export { applyBackupRecords, importLocalRecords } from './merge';
export {
  buildNotePackage, PACKAGE_EXTENSION, readNotePackage, readNotePackageBytes, type AttachmentReader, type NotePackage,
} from './note-package';
export { stageImportedNote } from './note-import';
export { downloadNote, importLocalItems, importNote, restoreBackup, saveBackup } from './flows';
