// The reference time zone: an IANA name checked by the platform's date formatting before it is
// saved; an empty field returns to the device's zone.
import { referenceZone, setTimeZone } from '../model';
import { useShell } from '../shell/services';

export function TimeZoneForm(props: { value: string; onInput: (value: string) => void }) {
  const shell = useShell();
  const { t, busy } = shell;
  const current = referenceZone(shell.workspace);
  // The sync run follows the busy action either way; the engine starts nothing while busy.
  const save = async () => {
    await shell.runBusy(async () => {
      const zone = props.value.trim();
      await shell.commitWorkspace((draft) => setTimeZone(draft, zone));
    });
    shell.startSync(false);
  };
  return (
    <form
      class="time-zone"
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      <label>
        <span>{t('Reference time zone')}</span>
        <input
          type="text"
          placeholder="Asia/Seoul"
          value={props.value}
          onInput={(event) => props.onInput((event.target as HTMLInputElement).value)}
        />
      </label>
      <button type="submit" class="plain full" disabled={busy || props.value === current}>
        {t('Save time zone')}
      </button>
    </form>
  );
}
