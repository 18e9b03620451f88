// Staging an imported note package: its attachments join the workspace's staged assets under
// their new ids and the note is staged under a new id of its own.
import { newId, stageEdit, type Workspace } from '../model';
import type { NotePackage } from './note-package';

export function stageImportedNote(workspace: Workspace, pack: NotePackage): string {
  const assets = (workspace.assets ??= {});
  for (const file of pack.files) assets[file.id] = { ...file };
  const id = newId();
  stageEdit(workspace, id, pack.note);
  return id;
}
