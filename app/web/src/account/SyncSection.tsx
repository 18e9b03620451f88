// Sync in the account body: consent with the enable/pause button, the status block while sync
// is active or enrolling, and the review of every entry in conflict.
import { ArrowRight, CloudCheck, Monitor } from 'lucide-preact';
import { referenceZone } from '../model';
import { resolveConflict } from '../sync/conflicts';
import { versionLabel } from '../sync/labels';
import { isActive, toggleSync, type SyncStatus } from '../sync/status';
import { useShell } from '../shell/services';

export function SyncSection({ status }: { status: SyncStatus }) {
  const shell = useShell();
  const { t, busy, syncing, workspace } = shell;
  const active = isActive(workspace);
  const zone = referenceZone(workspace);

  const toggle = async () => {
    let resumed = false;
    await shell.runBusy(async () => {
      await shell.commitWorkspace((draft) => toggleSync(draft));
      resumed = shell.workspaceNow().auto !== false;
    });
    if (resumed) shell.startSync(true);
  };

  const choose = async (id: string, keepMine: boolean) => {
    await shell.runBusy(() => shell.commitWorkspace((draft) => resolveConflict(draft, id, keepMine)));
    shell.startSync(false);
  };

  return (
    <div class="sync-section">
      <p>
        {t(
          'Sync stores events, tasks, note text, and preferences in your Halvoreth account. Pausing this device keeps the account copy.',
        )}
      </p>
      <button type="button" class="primary full" disabled={busy || syncing} onClick={() => void toggle()}>
        <CloudCheck aria-hidden="true" />
        {t(active ? 'Pause sync on this device' : 'Agree and enable sync')}
      </button>
      {(active || workspace.enroll) && (
        <div class="sync-status">
          <p role="status">
            {status.error ? t(status.error) : syncing ? t('Syncing…') : t('Pending · ') + status.pending}
          </p>
          {status.oversize && <p>{t('Items over the sync size limit are saved on this device.')}</p>}
          <button type="button" class="plain full" disabled={busy || syncing} onClick={() => shell.startSync(true)}>
            {t('Sync now')}
          </button>
        </div>
      )}
      {status.conflicts.map(({ id, entry }) => (
        <div class="conflict" key={id} data-id={id}>
          <h3>{t('Which version should we keep?')}</h3>
          <button type="button" class="choice" disabled={busy || syncing} onClick={() => void choose(id, true)}>
            <Monitor aria-hidden="true" />
            <span>
              {versionLabel(entry.value, zone, t)}
              {entry.base == null && entry.value != null && <small>{t('Save a copy')}</small>}
            </span>
            <ArrowRight aria-hidden="true" />
          </button>
          <button type="button" class="choice" disabled={busy || syncing} onClick={() => void choose(id, false)}>
            <CloudCheck aria-hidden="true" />
            <span>{versionLabel(entry.base, zone, t)}</span>
            <ArrowRight aria-hidden="true" />
          </button>
        </div>
      ))}
    </div>
  );
}
