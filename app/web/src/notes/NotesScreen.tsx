// The notes tab: the toolbar, the upload status and one row per note.
import { PlansLink } from '../plans/PlansLink';
import { NotebookPen, Plus } from 'lucide-preact';
import { useMemo } from 'preact/hooks';
import { noteRows } from '../model/rows';
import { useShell } from '../shell/services';
import type { NoteDialogControl } from './session';
import { UploadStatus } from './UploadStatus';
import './notes.css';

export function NotesScreen({ dialog }: { dialog: NoteDialogControl }) {
  const shell = useShell();
  const { t, workspace } = shell;
  const rows = useMemo(() => noteRows(workspace), [workspace]);
  const guest = shell.boot.owner === 'local';
  return (
    <section class="notes">
      <div class="toolbar notes-toolbar">
        <h2>{t('Notes')}</h2>
        <button type="button" class="primary" onClick={() => dialog.open(shell, null)}>
          <Plus aria-hidden="true" />
          <span>{t('New Note')}</span>
        </button>
        {guest ? (
          <PlansLink />
        ) : (
          <button type="button" class="plain" onClick={() => dialog.open(shell, null, true)}>
            {t('Record')}
          </button>
        )}
      </div>
      <UploadStatus />
      <div class="pane note-rows">
        {rows.length === 0 ? (
          <p class="empty">{t('No notes yet.')}</p>
        ) : (
          rows.map((row) => (
            <button key={row.id} type="button" class="note-row" data-id={row.id} onClick={() => dialog.open(shell, row.id)}>
              <NotebookPen aria-hidden="true" />
              <span dir="auto">{row.value.title}</span>
            </button>
          ))
        )}
      </div>
    </section>
  );
}
