// The planner export form of the account panel, held by the main component so that it and its
// pending export outlive the panel's body: a confirmation (sign-out, import) replaces the body
// for a moment, and a retry afterwards must still send the same request. Opening the account
// panel resets it (`reset`), as do the form's own opening, its Cancel and a successful send.
import { useRef, useState } from 'preact/hooks';
import type { ShellServices } from '../shell/services';
import { sendPlannerExport, type ExportFormat, type PendingExport } from './export-email';

export interface ExportFormState {
  open: boolean;
  format: ExportFormat;
  recipient: string;
  status: string;
}

const CLOSED: ExportFormState = { open: false, format: 'csv', recipient: '', status: '' };

type Shell = Pick<ShellServices, 'boot' | 'runBusy' | 'workspaceNow' | 'saveChainTail' | 'request'>;

// `shell` gives the page's services as they are now; the owner is read again after the send.
export function useExportForm(shell: () => Shell) {
  const [state, setState] = useState<ExportFormState>(CLOSED);
  const ref = useRef(state);
  const change = (patch: Partial<ExportFormState>) => {
    ref.current = { ...ref.current, ...patch };
    setState(ref.current);
  };
  const pending = useRef<PendingExport | null>(null);

  const reset = () => {
    pending.current = null;
    change(CLOSED);
  };

  const send = () => {
    const to = ref.current.recipient.trim();
    if (to === '') return;
    change({ status: '' });
    const s = shell();
    void s.runBusy(async () => {
      const outcome = await sendPlannerExport(
        {
          owner: () => shell().boot.owner,
          workspaceNow: s.workspaceNow,
          saveChainTail: s.saveChainTail,
          request: (action, body) => shell().request(action, body),
        },
        pending.current,
        to,
        ref.current.format,
      );
      if (outcome.kind === 'sent') {
        pending.current = null;
        change({ open: false, status: 'Export emailed.' });
      } else if (outcome.kind === 'failed') {
        pending.current = outcome.pending;
        change({ status: outcome.status });
      }
    });
  };

  return {
    ...state,
    openForm: (email: string) => {
      pending.current = null;
      change({ open: true, format: 'csv', recipient: email, status: '' });
    },
    cancel: reset,
    reset,
    setFormat: (format: ExportFormat) => change({ format }),
    setRecipient: (recipient: string) => change({ recipient }),
    send,
  };
}

export type ExportForm = ReturnType<typeof useExportForm>;
