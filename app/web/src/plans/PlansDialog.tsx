// The plans dialog: its own modal `dialog` above the panel, mounted while a plans reason is
// set. It loads the catalog on every opening, shows the balance, the tiers of one billing
// period and the phone stores. Closing calls `finish` once, with true when closed for sign-in.
import { Check, ExternalLink, X } from 'lucide-preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { dateFormat, type LanguageCode } from '../i18n';
import { useShell, type Track } from '../shell/services';
import { checkCatalog, PERIOD_LABELS, plansNotice, plansView, type Period, type Plan, type PlansReason } from './catalog';
import { STORES, storeName, storeQr, type StoreEntry } from './stores';
import { groupedCount, planTier, walletErrorText, type WalletState } from './wallet';
import './plans.css';

export interface PlansDialogProps {
  locale: LanguageCode;
  local: boolean;
  balance: WalletState;
  track: Track;
  email: string | null;
  reason: PlansReason;
  loadCatalog: () => Promise<unknown>;
  refresh: () => void;
  finish: (forSignIn: boolean) => void;
}

export function PlansDialog(props: PlansDialogProps) {
  const shell = useShell();
  const t = shell.t;
  const { locale, balance, reason } = props;
  const wallet = balance.wallet;
  const dialogRef = useRef<HTMLDialogElement>(null);
  const forSignIn = useRef(false);
  const finished = useRef(false);
  const [catalog, setCatalog] = useState<Plan[]>([]);
  const [loading, setLoading] = useState(true);
  const [storeError, setStoreError] = useState(false);
  const [chosenPeriod, setChosenPeriod] = useState<Period | null>(null);
  const [chosenTier, setChosenTier] = useState<string | null>(null);

  const load = () => {
    setLoading(true);
    props
      .loadCatalog()
      .then(checkCatalog)
      .catch(() => [] as Plan[])
      .then((plans) => {
        setCatalog(plans);
        setLoading(false);
      });
  };

  useEffect(() => {
    const dialog = dialogRef.current;
    if (dialog && !dialog.open) dialog.showModal?.();
    load();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const onClosed = () => {
    if (finished.current) return;
    finished.current = true;
    props.finish(forSignIn.current);
  };

  const openStore = (entry: StoreEntry) => {
    setStoreError(false);
    shell.invoke('open_subscription_store', { platform: entry.platform }).then(
      () => props.track('store_open', entry.platform),
      (error: unknown) => {
        props.track('store_failure', entry.platform, shell.usageReason(error));
        setStoreError(true);
      },
    );
  };

  const view = plansView(catalog, wallet, chosenPeriod, chosenTier);
  const notice = plansNotice(reason, wallet);
  const formatDate = (time: number) => dateFormat(locale, { dateStyle: 'medium' }).format(new Date(time));
  const planName = (plan: string) => catalog.find((entry) => entry.id === plan)?.name ?? planTier(plan);
  const storesShown = STORES.filter((entry) => !wallet?.store || entry.store === wallet.store);
  const showStores = props.local || wallet !== null;

  return (
    <dialog ref={dialogRef} class="plans" aria-labelledby="plans-title" onClose={onClosed}>
      <header>
        <h2 id="plans-title">{t('Plans')}</h2>
        <button type="button" class="close" aria-label={t('Close')} onClick={() => dialogRef.current?.close()}>
          <X aria-hidden="true" />
        </button>
      </header>
      {notice && (
        <p class="notice" role="status">
          {t(notice)}
        </p>
      )}
      {!props.local && (
        <section class="balance" aria-live="polite">
          <p class="balance-email">{props.email ?? t('Signed in')}</p>
          {wallet ? (
            <>
              <p class="balance-plan">
                {wallet.plan === null
                  ? t('Free trial')
                  : `${planName(wallet.plan)} · ${t(PERIOD_LABELS[view.currentPeriod])}`}
              </p>
              <p class="balance-left">{t('{count} tokens left', { count: groupedCount(locale, wallet.remaining) })}</p>
              {wallet.resetsAt !== null && wallet.resetsAt !== 0 && (
                <p class="balance-reset">{`${t('Next token reset')} · ${formatDate(wallet.resetsAt)}`}</p>
              )}
              {wallet.renewsAt !== null && wallet.renewsAt !== 0 && wallet.renewsAt !== wallet.resetsAt && (
                <p class="balance-renew">{`${t('Subscription period ends')} · ${formatDate(wallet.renewsAt)}`}</p>
              )}
            </>
          ) : (
            balance.error !== '' && <p class="balance-error">{t(walletErrorText(balance.error))}</p>
          )}
          <button type="button" class="plain" data-refresh-plans disabled={balance.loading} onClick={props.refresh}>
            {balance.loading ? t('Checking subscription…') : t('Refresh subscription')}
          </button>
        </section>
      )}
      {loading ? (
        <p class="catalog-loading" role="status">
          …
        </p>
      ) : catalog.length === 0 ? (
        <div class="catalog-failed">
          <p>{t('Could not load plans.')}</p>
          <button type="button" class="plain" onClick={load}>
            {t('Try again')}
          </button>
        </div>
      ) : (
        <>
          <div class="terms" role="group" aria-label={t('Plans')}>
            {view.periods.map((period) => (
              <button
                type="button"
                key={period}
                aria-pressed={period === view.shownPeriod}
                onClick={() => setChosenPeriod(period)}
              >
                {t(PERIOD_LABELS[period])}
              </button>
            ))}
          </div>
          <div class="tiers">
            {view.shown.map((plan) => {
              const on = plan === view.highlighted;
              return (
                <button type="button" key={plan.id} data-tier={plan.name} aria-pressed={on} onClick={() => setChosenTier(plan.name)}>
                  <span class="tier-name">
                    {plan.name}
                    {on && <Check aria-hidden="true" />}
                  </span>
                  <span class="tier-tokens">{t('{count} tokens per month', { count: groupedCount(locale, plan.tokens) })}</span>
                  {plan.id === view.currentPlan && <span class="tier-current">{t('Current plan')}</span>}
                </button>
              );
            })}
          </div>
          {view.shownPeriod === 'annual' && <p class="terms-note">{t('Tokens reset every month, even with yearly billing.')}</p>}
        </>
      )}
      <section class="mobile">
        {view.currentPlan !== null && wallet ? (
          <>
            <h3>{`${t('Current plan')} · ${storeName(wallet.store)}`}</h3>
            <p>{t('Manage your subscription in the mobile app using the original store.')}</p>
          </>
        ) : (
          showStores && (
            <>
              <h3>
                {t('Subscribe on mobile')}
                {view.highlighted && ` · ${view.highlighted.name} · ${t(PERIOD_LABELS[view.highlighted.period])}`}
              </h3>
              <p>{t('Scan a code or open a store. In Mirabont, go to Settings → Subscription to see prices and subscribe.')}</p>
            </>
          )
        )}
        <p>{t('Use the same sign-in method on both devices to share your subscription and token balance.')}</p>
        {(props.local || (wallet !== null && wallet.plan === null)) && (
          <p>{t('If you subscribed as a guest, link your subscription to an account in the mobile app first.')}</p>
        )}
        {props.local && (
          <button
            type="button"
            class="primary"
            onClick={() => {
              forSignIn.current = true;
              dialogRef.current?.close();
            }}
          >
            {t('Sign in')}
          </button>
        )}
        {showStores && (
          <div class="stores">
            {storesShown.map((entry) => (
              <button type="button" key={entry.store} data-store={entry.platform} onClick={() => openStore(entry)}>
                <img src={storeQr(entry)} width={112} height={112} alt="" />
                <span dir="ltr">{entry.name}</span>
                <ExternalLink aria-hidden="true" />
              </button>
            ))}
          </div>
        )}
      </section>
      {storeError && (
        <p class="notice" role="alert">
          {t('Could not open the store.')}
        </p>
      )}
    </dialog>
  );
}
