// The one modal panel: its heading by kind, the message line, the stale line, and one body.
// The bodies belong to the screens that fill them; a confirm request replaces the body.
import { X } from 'lucide-preact';
import type { ComponentChildren, Ref } from 'preact';
import { useShell, type ConfirmRequest, type PanelKind } from './services';

const HEADINGS: Record<PanelKind, string> = {
  edit: 'New event',
  remove: 'Delete this item?',
  search: 'Search events and tasks',
  note: 'New Note',
  voice: 'AI assistant',
  phone: 'Account & sync',
  sounds: 'Sound effects',
};

export function Panel(props: {
  dialogRef: Ref<HTMLDialogElement>;
  kind: PanelKind;
  open: boolean;
  message: string;
  messageIsResult?: boolean;
  confirm: ConfirmRequest | null;
  heading?: string;
  body?: ComponentChildren;
  onConfirmDone: () => void;
  onClosed: () => void;
}) {
  const shell = useShell();
  const { t, busy, syncing } = shell;
  return (
    <dialog
      ref={props.dialogRef}
      class="panel"
      aria-labelledby="panel-title"
      data-kind={props.kind}
      onClose={props.onClosed}
      onCancel={(event) => {
        if (busy) event.preventDefault();
      }}
    >
      <header>
        <h2 id="panel-title">{t(props.heading ?? HEADINGS[props.kind])}</h2>
        <button type="button" class="close" aria-label={t('Close')} disabled={busy} onClick={shell.closePanel}>
          <X aria-hidden="true" />
        </button>
      </header>
      {props.message && (
        <p class={props.messageIsResult ? 'alert result' : 'alert'} role="status">
          {t(props.message)}
        </p>
      )}
      {shell.stale && <p class="alert">{t('Save failed. Please reopen the app.')}</p>}
      {props.open && props.confirm ? (
        <div class="confirm">
          <p>{t(props.confirm.label)}</p>
          <div class="actions">
            <button type="button" class="plain" onClick={props.onConfirmDone}>
              {t('Cancel')}
            </button>
            <button
              type="button"
              class="primary"
              disabled={busy || syncing}
              onClick={() => {
                const accept = props.confirm!.accept;
                props.onConfirmDone();
                accept();
              }}
            >
              {t('Confirm')}
            </button>
          </div>
        </div>
      ) : (
        <div class={`panel-body panel-${props.kind}`} data-place={props.kind}>
          {props.open && props.body}
        </div>
      )}
    </dialog>
  );
}
