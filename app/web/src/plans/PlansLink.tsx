// The plans link at the top of the account screens, the assistant and the recorder: the
// current tier or trial and the balance; it opens the plans dialog.
import { ChevronRight, Gem } from 'lucide-preact';
import { useShell } from '../shell/services';
import { walletLine } from './wallet';
import './plans.css';

export function PlansLink(props: { disabled?: boolean }) {
  const shell = useShell();
  const { t } = shell;
  const line = walletLine(shell.wallet, shell.locale, t);
  return (
    <button
      type="button"
      class="plan-link"
      data-plans
      disabled={shell.busy || props.disabled}
      onClick={() => shell.openPlans('manual')}
    >
      <Gem aria-hidden="true" />
      <span class="plan-link-word">{t('Plans')}</span>
      <span class="plan-link-wallet">
        {line.map((part) => (
          <span key={part}>{part}</span>
        ))}
      </span>
      <ChevronRight aria-hidden="true" />
    </button>
  );
}
