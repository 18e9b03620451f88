// The backup section's controls in the account panel: save a backup file, restore from one,
// and (signed in) the planner export by e-mail, whose form and pending export the main
// component holds (useExportForm.ts).
import { useShell } from '../shell/services';
import './backup.css';
import { restoreBackup, saveBackup } from './flows';
import { EXPORT_FORMATS, MAX_RECIPIENT, type ExportFormat } from './export-email';
import type { ExportForm } from './useExportForm';

export function BackupSection({ form }: { form: ExportForm }) {
  const shell = useShell();
  const { t, busy, boot } = shell;

  return (
    <div class="backup-tools">
      <button type="button" class="plain full" disabled={busy} onClick={() => void saveBackup(shell)}>
        {t('Save backup to Downloads')}
      </button>
      <label class="plain full file-button backup-file">
        {t('Import backup file')}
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
          <button type="button" class="plain full" data-planner-export-open disabled={busy} onClick={() => form.openForm(boot.email ?? '')}>
            {t('Email an export')}
          </button>
          {form.open && (
            <form
              data-planner-export
              onSubmit={(event) => {
                event.preventDefault();
                form.send();
              }}
            >
              <label>
                <span>{t('File format')}</span>
                <select
                  value={form.format}
                  disabled={busy}
                  onChange={(event) => form.setFormat(event.currentTarget.value as ExportFormat)}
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
                  value={form.recipient}
                  disabled={busy}
                  onInput={(event) => form.setRecipient(event.currentTarget.value)}
                />
              </label>
              <div class="actions">
                <button type="button" class="plain" disabled={busy} onClick={form.cancel}>
                  {t('Cancel')}
                </button>
                <button type="submit" class="primary" disabled={busy}>
                  {t('Send email')}
                </button>
              </div>
            </form>
          )}
          {form.status && (
            <p class="export-status" role="status">
              {t(form.status)}
            </p>
          )}
        </>
      )}
    </div>
  );
}
