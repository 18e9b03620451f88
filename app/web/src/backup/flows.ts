// The page flows over the two file formats: saving and restoring a backup, the import of the
// signed-out items, and downloading and importing a note package. Each runs as a busy action;
// those that change data end with a sync run whatever their outcome, started once the busy
// flag is down (the engine starts nothing while busy).
import type { Note } from '../model';
import type { ShellServices } from '../shell/services';
import { codeError } from '../shell/errors';
import { backupText, buildBackup, readBackupFile, type Backup } from './backup';
import { applyBackupRecords, importLocalRecords } from './merge';
import { toBase64 } from '../codecs/base64';
import { buildNotePackage, readNotePackage, type AttachmentReader, type NotePackage } from './note-package';
import { stageImportedNote } from './note-import';

export const RESTORE_QUESTION = 'Restore the items, lists, and preferences in this file to their saved state?';

type Shell = Pick<
  ShellServices,
  'boot' | 'invoke' | 't' | 'runBusy' | 'commitWorkspace' | 'workspaceNow' | 'setPanelMessage' | 'confirm' | 'startSync' | 'showToast'
>;

export function saveBackup(shell: Shell): Promise<void> {
  return shell.runBusy(async () => {
    const text = backupText(buildBackup(shell.workspaceNow()));
    const name = await shell.invoke('save_backup', { owner: shell.boot.owner, data: text });
    shell.setPanelMessage(`${shell.t('Saved to Downloads')} · ${String(name)}`, 'result');
  });
}

async function applyRestore(shell: Shell, backup: Backup): Promise<void> {
  await shell.runBusy(async () => {
    let created = 0;
    await shell.commitWorkspace((draft) => {
      created = applyBackupRecords(draft, backup.records, true, true);
    });
    shell.setPanelMessage(shell.t('Restored. {count} new items.', { count: created }), 'result');
  });
  shell.startSync(false);
}

// Reads the chosen file, then asks before anything is merged.
export function restoreBackup(shell: Shell, file: File): Promise<void> {
  return shell.runBusy(async () => {
    const backup = await readBackupFile(file);
    shell.confirm({ label: RESTORE_QUESTION, accept: () => void applyRestore(shell, backup) });
  });
}

export async function importLocalItems(shell: Shell): Promise<void> {
  await shell.runBusy(async () => {
    const local = await shell.invoke('local_data');
    await shell.commitWorkspace((draft) => {
      importLocalRecords(draft, local);
    });
    shell.setPanelMessage(shell.t('Local items copied.'), 'result');
  });
  shell.startSync(false);
}

// For the note dialog: saves the stored note as a package; the toast says where, as a saved
// backup does, with the file's name.
export function downloadNote(shell: Shell, note: Note, readAttachment: AttachmentReader): Promise<void> {
  return shell.runBusy(async () => {
    const archive = await buildNotePackage(note, readAttachment);
    const name = await shell.invoke('save_note_package', { owner: shell.boot.owner, data: toBase64(archive) });
    shell.showToast(`${shell.t('Saved to Downloads')} · ${String(name)}`);
  });
}

// For the note dialog: imports a chosen package as a new note (the dialog stays as it is).
// Attachments need an account to be stored, so the local profile takes only packages without.
export async function importNote(shell: Shell, file: File): Promise<void> {
  await shell.runBusy(async () => {
    const pack: NotePackage = await readNotePackage(file);
    if (shell.boot.owner === 'local' && pack.files.length > 0) throw codeError('unauthorized');
    await shell.commitWorkspace((draft) => {
      stageImportedNote(draft, pack);
    });
  });
  shell.startSync(false);
}
