// The note dialog in the modal panel: the title field, the plain text area or the rich editor
// (with the recorder in record mode, signed in only), and the footer. Saving, deleting, the
// package download and import and the PDF e-mail run as busy actions; importing keeps the
// dialog as it was, so a failed import shows its message over what was typed.
import { Trash2 } from 'lucide-preact';
import { useEffect, useLayoutEffect, useRef } from 'preact/hooks';
import { appendToNoteBody, useNoteDictation } from '../assistant/note-dictation';
import { Recorder } from '../assistant/Recorder';
import { downloadNote, importNote, PACKAGE_EXTENSION } from '../backup';
import { typedDirection } from '../i18n';
import { entryOf, referenceZone, type Note } from '../model';
import { PlansLink } from '../plans/PlansLink';
import { claimFocus, type FocusClaim } from '../shell/focus-claim';
import { useShell, type ShellServices } from '../shell/services';
import { openNoteTarget, readAttachment, stageAttachments, type AttachmentHost } from './attachments';
import { attachDropZone } from './drop-zone';
import { createNoteEditor, type NoteEditor } from './editor';
import { deleteNote, derivedTitle, saveNote } from './note-form';
import { isNote } from './notes-of';
import { PDF_FAILED, PDF_SENT, PDF_SIGN_IN, pdfContent, sendNotePdf } from './pdf-email';
import type { NoteDialogControl } from './session';
import './notes.css';

const MAX_TITLE = 125;

function attachmentHost(shell: () => ShellServices): AttachmentHost {
  return {
    owner: () => shell().boot.owner,
    commit: (mutate) => shell().commitWorkspace(mutate),
    workspace: () => shell().workspaceNow(),
    request: (action, body) => shell().request(action, body),
    invoke: (command, args) => shell().invoke(command, args),
  };
}

// Each opening gets a body of its own, so a note opened before the close event of the one
// before it arrived never keeps that note's editor.
export function NoteDialog({ dialog }: { dialog: NoteDialogControl }) {
  const opening = dialog.state?.opening;
  return opening === undefined ? null : <NoteDialogBody key={opening} dialog={dialog} opening={opening} />;
}

function NoteDialogBody({ dialog, opening }: { dialog: NoteDialogControl; opening: number }) {
  const shell = useShell();
  const shellRef = useRef(shell);
  shellRef.current = shell;
  const { t } = shell;
  const state = dialog.state;
  const hostRef = useRef<HTMLDivElement>(null);
  const areaRef = useRef<HTMLTextAreaElement>(null);
  const editorRef = useRef<NoteEditor | null>(null);
  const rich = state?.rich ?? false;
  const recording = shell.voice?.recording ?? false;
  const guest = shell.boot.owner === 'local';
  // In record mode, transcripts land on a new line of the plain body.
  // A transcript that comes after this opening ended belongs to no other note.
  useNoteDictation(shell.voice, !!state?.record && !rich, (text) => {
    const current = dialog.current();
    if (current?.opening === opening) dialog.updateFor(opening)({ body: appendToNoteBody(current.body, text) });
  });

  // The editor is made after the paint that shows rich mode; the focus is asked for when rich
  // mode begins, so a field the user clicked into before the editor came keeps it.
  const editorFocus = useRef<FocusClaim | null>(null);
  useLayoutEffect(() => {
    editorFocus.current = rich ? claimFocus(hostRef.current?.closest('dialog')) : null;
  }, [rich]);

  // The editor lives while the dialog is in rich mode.
  useEffect(() => {
    const host = hostRef.current;
    const opened = dialog.current();
    if (!rich || !host || !opened) return;
    // What the editor reports after this opening ended reaches no other note's dialog.
    const update = dialog.updateFor(opening);
    const files = opened.pending;
    update({ pending: [] });
    const attachments = attachmentHost(() => shellRef.current);
    const editor = createNoteEditor(
      host,
      {
        body: opened.body,
        ...(opened.document ? { document: opened.document } : {}),
        language: shellRef.current.locale,
        translate: (key, params) => shellRef.current.t(key, params),
        change: ({ body, document }) => update({ body, document }),
        valid: (valid) => update({ valid }),
        stage: (assets) => stageAttachments(attachments, assets),
        image: async (id) => {
          const found = await readAttachment(attachments, id);
          return `data:${found.mime};base64,${found.data}`;
        },
        open: (target, isAttachment) => {
          openNoteTarget(attachments, target, isAttachment).catch((error) => {
            const current = shellRef.current;
            current.showToast(current.t(current.errorMessage(error)));
          });
        },
      },
      files,
    );
    editorRef.current = editor;
    const claim = editorFocus.current;
    editor.focus(() => claim?.holds() ?? true);
    return () => {
      editor.destroy();
      editorRef.current = null;
    };
    // The editor is made once per entry into rich mode; it reads the rest through refs.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [rich]);

  // Files dropped on the plain text area switch to rich mode with those files.
  useEffect(() => {
    const area = areaRef.current;
    if (rich || !area) return;
    return attachDropZone(
      area,
      (files) => {
        const current = shellRef.current;
        if (current.boot.owner === 'local') {
          current.setPanelMessage('Sign in to attach files.');
          return;
        }
        dialog.updateFor(opening)({ pending: files, rich: true, valid: false });
      },
      // Read at the moment of the drag: the zone outlives the render that set it up.
      () => !shellRef.current.busy && !(shellRef.current.voice?.recording ?? false),
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [rich]);

  if (!state) return null;
  const title = derivedTitle(state.title, state.body);
  const editing = state.id !== '';
  const busy = shell.busy;

  // The package holds the note as stored, with its attachments' bytes.
  const downloadStored = async () => {
    const stored = entryOf(shell.workspaceNow(), state.id)?.value;
    if (stored?.kind !== 'note') return;
    const attachments = attachmentHost(() => shellRef.current);
    await downloadNote(shell, stored as Note, (id) => readAttachment(attachments, id));
  };

  // The note as stored goes out, not what the dialog holds now.
  const emailPdf = () => {
    if (shell.boot.owner === 'local') {
      shell.openPanel('phone');
      shell.setPanelMessage(PDF_SIGN_IN);
      return;
    }
    const workspace = shell.workspaceNow();
    const stored = entryOf(workspace, state.id)?.value;
    if (!isNote(stored)) return;
    const content = pdfContent(stored, shell.locale, referenceZone(workspace));
    void shell.runBusy(async () => {
      const outcome = await sendNotePdf(
        { owner: () => shellRef.current.boot.owner, request: (action, body) => shellRef.current.request(action, body), memory: dialog.pdfMemory },
        state.id,
        content,
      );
      const now = shellRef.current;
      if (outcome === 'sent') now.showToast(now.t(PDF_SENT));
      else if (outcome === 'plans') now.openPlans('pdf');
      else if (outcome === 'sign_in') {
        now.openPanel('phone');
        now.setPanelMessage(PDF_SIGN_IN);
      } else if (outcome === 'failed') now.setPanelMessage(PDF_FAILED);
    });
  };

  const run = async (remove: boolean) => {
    const form = dialog.current();
    if (!form || shell.busy) return;
    if (!remove && (derivedTitle(form.title, form.body) === '' || !form.valid)) return;
    const kind = remove || form.id !== '' ? null : shell.editorTrackingKind();
    await shell.runBusy(
      async () => {
        if (kind) shell.track('save_start', kind);
        await shell.commitWorkspace((draft) => {
          if (remove) return deleteNote(draft, form);
          saveNote(draft, form);
          return true;
        });
        if (kind) {
          shell.track('save_success', kind);
          shell.finishEditorTracking();
        }
        shell.closePanel();
      },
      (error) => {
        if (kind) shell.track('save_failure', kind, shell.usageReason(error));
      },
    );
    shell.startSync(false);
  };

  return (
    <div class="note-dialog">
      <label class="field">
        <span>{t('Title (optional)')}</span>
        <input
          type="text"
          maxLength={MAX_TITLE}
          dir={typedDirection(state.title)}
          value={state.title}
          onInput={(event) => dialog.update({ title: (event.currentTarget as HTMLInputElement).value })}
        />
      </label>
      {rich ? (
        <div ref={hostRef} />
      ) : (
        <>
          <label class="field">
            <span>{t('Note')}</span>
            <textarea
              ref={areaRef}
              rows={6}
              dir={typedDirection(state.body)}
              value={state.body}
              onInput={(event) => dialog.update({ body: (event.currentTarget as HTMLTextAreaElement).value })}
            />
          </label>
          <small class="note-drop-hint">{t('Drop photos or files here to attach.')}</small>
          <button type="button" class="plain rich-switch" disabled={recording} onClick={() => dialog.update({ rich: true, pending: [] })}>
            {t('Rich text and attachments')}
          </button>
          {state.record && shell.voice && !guest && (
            <div class="note-recorder" data-place="recorder">
              <PlansLink disabled={recording || shell.voice.transcribing} />
              <Recorder voice={shell.voice} />
            </div>
          )}
        </>
      )}
      <div class="actions">
        {editing && (
          <button type="button" class="plain" data-note-pdf disabled={busy || recording} onClick={emailPdf}>
            {t('Email PDF')}
          </button>
        )}
        {editing ? (
          <button type="button" class="plain" disabled={busy} onClick={() => void downloadStored()}>
            {t('Download note')}
          </button>
        ) : (
          <label class="plain file-button import-note">
            {t('Import note')}
            <input
              type="file"
              accept={PACKAGE_EXTENSION}
              disabled={busy}
              onChange={(event) => {
                const input = event.currentTarget as HTMLInputElement;
                const file = input.files?.[0];
                input.value = '';
                if (file) void importNote(shell, file);
              }}
            />
          </label>
        )}
        {editing && (
          <button
            type="button"
            class="danger"
            disabled={busy}
            onClick={() => shell.confirm({ label: 'Delete this note?', accept: () => void run(true) })}
          >
            <Trash2 aria-hidden="true" />
            <span>{t('Delete')}</span>
          </button>
        )}
        <button type="button" class="plain" disabled={busy} onClick={shell.closePanel}>
          {t('Cancel')}
        </button>
        <button type="button" class="primary save" disabled={title === '' || busy || recording || !state.valid} onClick={() => void run(false)}>
          {t('Save')}
        </button>
      </div>
    </div>
  );
}
