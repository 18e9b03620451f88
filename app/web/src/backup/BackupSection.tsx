// The backup section's controls in the account panel: save a backup file, restore from one,
// and (signed in) the planner export by e-mail. The export form and its pending export live
// here, so they start closed and forgotten every time the account panel's body appears.
import { useRef, useState } from 'preact/hooks';
import { useShell } from '../shell/services';
import './backup.css';
import { restoreBackup, saveBackup } from './flows';
import { EXPORT_FORMATS, MAX_RECIPIENT, sendPlannerExport, type ExportFormat, type PendingExport } from './export-email';

export function BackupSection() {
  const shell = useShell();
  const { t, busy, boot } = shell;
  const ownerRef = useRef(boot.owner);
  ownerRef.current = boot.owner;
  const [formOpen, setFormOpen] = useState(false);
  const [format, setFormat] = useState<ExportFormat>('csv');
  const [recipient, setRecipient] = useState('');
  const [status, setStatus] = useState('');
  const pending = useRef<PendingExport | null>(null);

  const openForm = () => {
    setFormat('csv');
    setRecipient(boot.email ?? '');
    setStatus('');
    pending.current = null;
    setFormOpen(true);
  };
  const closeForm = () => {
    setFormOpen(false);
    setStatus('');
    pending.current = null;
  };
  const send = () => {
    const to = recipient.trim();
    if (to === '') return;
    setStatus('');
    void shell.runBusy(async () => {
      const outcome = await sendPlannerExport(
        {
          owner: () => ownerRef.current,
          workspaceNow: shell.workspaceNow,
          saveChainTail: shell.saveChainTail,
          request: (action, body) => shell.request(action, body),
        },
        pending.current,
        to,
        format,
      );
      if (outcome.kind === 'sent') {
        setFormOpen(false);
        pending.current = null;
        setStatus('Export emailed.');
      } else if (outcome.kind === 'failed') {
        pending.current = outcome.pending;
        setStatus(outcome.status);
      }
    });
  };

  return (
    <div class="backup-tools">
      <button type="button" class="plain full" disabled={busy} onClick={() => void saveBackup(shell)}>
        {t('Save backup to Downloads')}
      </button>
      <label class="backup-file">
        <span>{t('Import backup file')}</span>
        <input
          type="file"
          accept=".json,application/json"
          disabled={busy}
          onChange={(event) => {
            const input = event.currentTarget;
            const file = input.files?.[0];
            input.value = '';
            if (file) void restoreBackup(shell, file);
          }}
        />
      </label>
      {boot.owner !== 'local' && (
        <>
          <button type="button" class="plain full" data-planner-export-open disabled={busy} onClick={openForm}>
            {t('Email an export')}
          </button>
          {formOpen && (
            <form
              data-planner-export
              onSubmit={(event) => {
                event.preventDefault();
                send();
              }}
            >
              <label>
                <span>{t('File format')}</span>
                <select
                  value={format}
                  disabled={busy}
                  onChange={(event) => setFormat(event.currentTarget.value as ExportFormat)}
                >
                  {EXPORT_FORMATS.map((choice) => (
                    <option key={choice.value} value={choice.value}>
                      {choice.label}
                    </option>
                  ))}
                </select>
              </label>
              <label>
                <span>{t('Recipient email')}</span>
                <input
                  type="email"
                  required
                  dir="ltr"
                  maxLength={MAX_RECIPIENT}
                  value={recipient}
                  disabled={busy}
                  onInput={(event) => setRecipient(event.currentTarget.value)}
                />
              </label>
              <div class="actions">
                <button type="button" class="plain" disabled={busy} onClick={closeForm}>
                  {t('Cancel')}
                </button>
                <button type="submit" class="primary" disabled={busy}>
                  {t('Send email')}
                </button>
              </div>
            </form>
          )}
          {status && (
            <p class="export-status" role="status">
              {t(status)}
            </p>
          )}
        </>
      )}
    </div>
  );
}
