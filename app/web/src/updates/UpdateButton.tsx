// The sidebar's update button and the update dialog it opens. The state machine (updater.ts)
// lives as long as the button, so a release found by the start-up check shows on the button
// before the dialog was ever opened, and closing the dialog keeps the phase and the release.
// The dialog is its own element, rendered only while shown; the shell ignores its keyboard
// shortcuts while the heading `updates-title` exists.
import { CircleCheck, Download, RefreshCw, ShieldCheck, X } from 'lucide-preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import type { Invoke } from '../bridge';
import { translate, type LanguageCode, type MessageParams } from '../i18n';
import { createUpdater, initialUpdateState, type Updater, type UpdateState } from './updater';
import './updates.css';

export function UpdateButton(props: { locale: LanguageCode; smoke: boolean; disabled: boolean; invoke: Invoke }) {
  const t = (key: string, params?: MessageParams) => translate(props.locale, key, params);
  const [state, setState] = useState<UpdateState>(initialUpdateState);
  const [open, setOpen] = useState(false);
  const disabledRef = useRef(props.disabled);
  disabledRef.current = props.disabled;
  const updaterRef = useRef<Updater | null>(null);
  updaterRef.current ??= createUpdater({
    invoke: props.invoke,
    disabled: () => disabledRef.current,
    smoke: props.smoke,
    onChange: setState,
  });
  const updater = updaterRef.current;
  const dialogRef = useRef<HTMLDialogElement>(null);

  useEffect(() => void updater.check(), [updater]);

  // Shown modally once the element exists, after the render that added it.
  useEffect(() => {
    const dialog = dialogRef.current;
    if (open && dialog && !dialog.open) dialog.showModal?.();
  }, [open]);

  // A refused cancel may not hold on a second Escape, so the key itself is refused. The
  // listener sits on the window: while downloading both buttons are disabled and the focus
  // may have left the dialog.
  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && updater.state().phase === 'downloading') event.preventDefault();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [open, updater]);

  const { installed, release, phase } = state;
  const downloading = phase === 'downloading';
  const shown = release?.version ?? installed?.version ?? '…';
  const label = release ? t('Update to {version}', { version: release.version }) : t('Check for updates');

  return (
    <>
      <button
        type="button"
        class={release ? 'updates ready' : 'updates'}
        aria-label={label}
        title={label}
        onClick={() => {
          setOpen(true);
          if (!updater.state().release) void updater.check();
        }}
      >
        <Download aria-hidden="true" />
        <span class="label">
          <bdi dir="ltr">{shown}</bdi>
        </span>
      </button>
      {open && (
        <dialog
          ref={dialogRef}
          class="update-dialog"
          aria-labelledby="updates-title"
          onClose={() => setOpen(false)}
          onCancel={(event) => {
            if (updater.state().phase === 'downloading') event.preventDefault();
          }}
        >
          <header>
            <h2 id="updates-title">{t('App updates')}</h2>
            <button
              type="button"
              class="close"
              aria-label={t('Close')}
              disabled={downloading}
              onClick={() => dialogRef.current?.close()}
            >
              <X aria-hidden="true" />
            </button>
          </header>
          <div class="dialog-body">
            <section class="update-build">
              <span class="update-badge">
                <ShieldCheck aria-hidden="true" />
              </span>
              <div>
                <strong>Mirabont</strong>
                {installed && (
                  <small>
                    {t('Installed version')} <bdi dir="ltr">{installed.version}</bdi>
                    {' · '}
                    {t('Version code')} {installed.versionCode}
                  </small>
                )}
              </div>
            </section>
            <div class="update-status" role="status" aria-live="polite">
              <UpdateStatus state={state} t={t} />
            </div>
            <div class="actions">
              {release && phase !== 'opened' ? (
                <button
                  type="button"
                  class="primary install"
                  disabled={props.disabled || downloading}
                  onClick={() => void updater.install()}
                >
                  <Download aria-hidden="true" />
                  <span>
                    <UpdateTo template={t('Update to {version}')} version={release.version} />
                  </span>
                </button>
              ) : (
                <button
                  type="button"
                  class="plain verify"
                  disabled={phase === 'checking'}
                  onClick={() => void updater.check()}
                >
                  <RefreshCw aria-hidden="true" />
                  <span>
                    {phase === 'checking' ? t('Checking for updates…') : phase === 'error' ? t('Try again') : t('Check for updates')}
                  </span>
                </button>
              )}
            </div>
          </div>
        </dialog>
      )}
    </>
  );
}

// The translated "Update to {version}" with the version left to right inside it, also in a
// right-to-left language. The lookup leaves a placeholder it is given no value for as written.
function UpdateTo({ template, version }: { template: string; version: string }) {
  const at = template.indexOf('{version}');
  if (at < 0) return <>{template}</>;
  return (
    <>
      {template.slice(0, at)}
      <bdi dir="ltr">{version}</bdi>
      {template.slice(at + '{version}'.length)}
    </>
  );
}

function UpdateStatus({ state, t }: { state: UpdateState; t: (key: string, params?: MessageParams) => string }) {
  const { phase, release, installed } = state;
  if (phase === 'error') return <p class="warning">{t(state.message)}</p>;
  if (phase === 'current')
    return (
      <p class="success">
        <CircleCheck aria-hidden="true" />
        <span>{t('You’re up to date.')}</span>
      </p>
    );
  if (phase === 'downloading') {
    const text = t('Downloading and verifying…');
    return (
      <>
        <p>{text}</p>
        <progress aria-label={text} />
      </>
    );
  }
  if (phase === 'opened') return <p>{t('Finish the update in the installer, then reopen Mirabont.')}</p>;
  if (!release) return null;
  const os = installed?.os;
  return (
    <>
      <p class="update-offer">
        {t('Update available')}
        {' · '}
        <bdi dir="ltr">{release.version}</bdi>
        {' · '}
        {t('Version code')} {release.versionCode}
      </p>
      {os === 'macos' && <p>{t('Drag Mirabont into Applications, replace the old copy, then reopen the app.')}</p>}
      {(os === 'macos' || os === 'windows') && <p>{t('Mirabont will close when setup starts.')}</p>}
    </>
  );
}
