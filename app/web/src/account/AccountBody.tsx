// The account body: who is signed in, sync consent and conflicts (the sync engine's places),
// the import of signed-out items, and sign-out.
import { useShell } from '../shell/services';
import type { AccountActionName } from './account-action';
import { SyncSection } from './SyncSection';
import { PlansLink } from '../plans/PlansLink';

export const IMPORT_QUESTION = 'Copy this PC’s signed-out events and tasks to this account?';
export const SIGN_OUT_QUESTION = 'Sign out? Pending edits are available when you sign back into this account.';

export function AccountBody(props: { run: (action: AccountActionName) => void; importLocal?: () => void }) {
  const shell = useShell();
  const { t, busy, syncing, boot, workspace } = shell;
  return (
    <div class="account">
      <p class="account-email">{boot.email ?? t('Signed in')}</p>
      <div class="plans-place" data-place="plans-link">
        <PlansLink />
      </div>
      <SyncSection status={shell.sync} />
      {!workspace.imported && (
        <button
          type="button"
          class="plain full"
          disabled={busy || syncing}
          onClick={() => shell.confirm({ label: IMPORT_QUESTION, accept: () => props.importLocal?.() })}
        >
          {t('Import local events and tasks')}
        </button>
      )}
      <button
        type="button"
        class="plain full"
        disabled={busy || syncing}
        onClick={() => shell.confirm({ label: SIGN_OUT_QUESTION, accept: () => props.run('logout') })}
      >
        {t('Sign out')}
      </button>
    </div>
  );
}
