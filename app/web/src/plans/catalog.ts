// The plan catalog and what the plans dialog derives from it and the wallet: the shown
// period, the shown tiers, the highlighted tier and the notice.
import { codeError } from '../shell/errors';
import { lowBalanceKey, planPeriod, planTier, type Wallet } from './wallet';

export type Period = 'monthly' | 'annual';
export const PERIODS: Period[] = ['monthly', 'annual'];
export const PERIOD_LABELS: Record<Period, string> = { monthly: 'Monthly', annual: 'Yearly' };

export interface Plan {
  name: string;
  period: Period;
  id: string;
  tokens: number;
}

export type PlansReason = 'manual' | 'low' | 'insufficient' | 'pdf';

export function checkCatalog(value: unknown): Plan[] {
  const plans = (value as { plans?: unknown } | null)?.plans;
  if (!Array.isArray(plans) || plans.length === 0) throw codeError('invalid_catalog');
  for (const plan of plans as Partial<Plan>[]) {
    const valid =
      typeof plan === 'object' &&
      plan !== null &&
      typeof plan.name === 'string' &&
      plan.name !== '' &&
      (plan.period === 'monthly' || plan.period === 'annual') &&
      plan.id === `com.mirabont.${plan.period}.${plan.name.toLowerCase()}` &&
      Number.isSafeInteger(plan.tokens) &&
      (plan.tokens as number) > 0;
    if (!valid) throw codeError('invalid_catalog');
  }
  // Array sort is stable: equal token counts keep the catalog's order.
  return [...(plans as Plan[])].sort((a, b) => a.tokens - b.tokens);
}

export interface PlansView {
  currentPlan: string | null;
  currentPeriod: Period;
  shownPeriod: Period;
  periods: Period[];
  shown: Plan[];
  highlighted: Plan | null;
}

export function plansView(catalog: Plan[], wallet: Wallet | null, chosenPeriod: Period | null, chosenTier: string | null): PlansView {
  const currentPlan = wallet?.plan ?? null;
  const currentPeriod = planPeriod(currentPlan);
  let shownPeriod = chosenPeriod ?? currentPeriod;
  if (catalog.length > 0 && !catalog.some((plan) => plan.period === shownPeriod)) shownPeriod = catalog[0].period;
  const shown = catalog.filter((plan) => plan.period === shownPeriod);
  const currentTier = currentPlan === null ? null : planTier(currentPlan);
  const floor = shown.find((plan) => currentTier !== null && planTier(plan.id) === currentTier)?.tokens ?? 0;
  const highlighted =
    shown.find((plan) => plan.name === chosenTier) ??
    shown.find((plan) => plan.tokens > floor) ??
    shown[shown.length - 1] ??
    null;
  return {
    currentPlan,
    currentPeriod,
    shownPeriod,
    periods: PERIODS.filter((period) => catalog.some((plan) => plan.period === period)),
    shown,
    highlighted,
  };
}

export function plansNotice(reason: PlansReason, wallet: Wallet | null): string | null {
  if (reason === 'low' && wallet && lowBalanceKey(wallet) !== null) return 'Less than 20% of your tokens remain.';
  if (reason === 'insufficient') return 'Not enough tokens.';
  if (reason === 'pdf' && !wallet?.plan) return 'Emailing a PDF requires a subscription.';
  return null;
}
