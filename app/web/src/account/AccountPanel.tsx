// The `phone` panel: the sign-in or account body, then the backup section's place and the
// reference time zone.
import { BackupSection } from '../backup/BackupSection';
import type { ExportForm } from '../backup/useExportForm';
import { importLocalItems } from '../backup/flows';
import { useShell } from '../shell/services';
import type { AccountActionName, AccountFields } from './account-action';
import { AccountBody } from './AccountBody';
import { SignInBody } from './SignInBody';
import { TimeZoneForm } from './TimeZoneForm';
import './account.css';

export function AccountPanel(props: {
  fields: AccountFields;
  setFields: (change: Partial<AccountFields>) => void;
  browserSignIn: boolean;
  run: (action: AccountActionName) => void;
  timeZoneField: string;
  setTimeZoneField: (value: string) => void;
  showBackup: boolean;
  exportForm: ExportForm;
}) {
  const shell = useShell();
  const { t, boot } = shell;
  return (
    <div class="account-panel">
      {boot.owner === 'local' ? (
        <SignInBody fields={props.fields} setFields={props.setFields} browserSignIn={props.browserSignIn} run={props.run} />
      ) : (
        <AccountBody run={props.run} importLocal={() => void importLocalItems(shell)} />
      )}
      {props.showBackup && (
        <section class="backup">
          <h3>{t('Backup & restore')}</h3>
          <div class="backup-place" data-place="backup">
            <BackupSection form={props.exportForm} />
          </div>
          <TimeZoneForm value={props.timeZoneField} onInput={props.setTimeZoneField} />
        </section>
      )}
    </div>
  );
}
