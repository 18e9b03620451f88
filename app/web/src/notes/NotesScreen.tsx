// The notes tab: the toolbar, the upload status and one row per note; the list mounts the
// rows in view (shell/WindowedList.tsx), each memoised on its note.
import { PlansLink } from '../plans/PlansLink';
import { NotebookPen, Plus } from 'lucide-preact';
import { memo } from 'preact/compat';
import { useCallback, useMemo, useRef } from 'preact/hooks';
import { noteRows } from '../model/rows';
import { useShell } from '../shell/services';
import { WindowedList } from '../shell/WindowedList';
import type { NoteDialogControl } from './session';
import { UploadStatus } from './UploadStatus';
import './notes.css';

export function NotesScreen({ dialog }: { dialog: NoteDialogControl }) {
  const shell = useShell();
  const { t, workspace } = shell;
  const rows = useMemo(() => noteRows(workspace), [workspace]);
  const guest = shell.boot.owner === 'local';
  const pane = useRef<HTMLDivElement>(null);
  const keyOf = useCallback((index: number) => rows[index]!.id, [rows]);
  // A row opens the dialog with the services of the latest render.
  const latest = useRef({ shell, dialog });
  latest.current = { shell, dialog };
  const openNote = useCallback((id: string) => latest.current.dialog.open(latest.current.shell, id), []);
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
      <div class="pane note-rows" ref={pane}>
        {rows.length === 0 ? (
          <p class="empty">{t('No notes yet.')}</p>
        ) : (
          <WindowedList
            class="note-window"
            count={rows.length}
            keyOf={keyOf}
            scroller={pane}
            estimate={40}
            gap={4}
            flexGap
            row={(index, shift) => {
              const row = rows[index]!;
              return <NoteRowButton key={row.id} id={row.id} title={row.value.title} shift={shift} open={openNote} />;
            }}
          />
        )}
      </div>
    </section>
  );
}

interface NoteRowProps {
  id: string;
  title: string;
  shift: number;
  open: (id: string) => void;
}

const NoteRowButton = memo(function NoteRowButton({ id, title, shift, open }: NoteRowProps) {
  return (
    <button
      type="button"
      class="note-row"
      data-id={id}
      style={shift ? { marginTop: `${shift}px` } : undefined}
      onClick={() => open(id)}
    >
      <NotebookPen aria-hidden="true" />
      <span dir="auto">{title}</span>
    </button>
  );
});
