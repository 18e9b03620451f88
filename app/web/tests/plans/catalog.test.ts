import { describe, expect, it } from 'vitest';
import { checkCatalog, plansNotice, plansView, type Plan } from '../../src/plans/catalog';
import type { Wallet } from '../../src/plans/wallet';

const plan = (name: string, period: 'monthly' | 'annual', tokens: number): Plan => ({
  name,
  period,
  id: `com.mirabont.${period}.${name.toLowerCase()}`,
  tokens,
});

// Listed out of token order on purpose: the check sorts.
const CATALOG = [
  plan('Pro', 'monthly', 2_500_000),
  plan('Basic', 'monthly', 250_000),
  plan('Plus', 'monthly', 1_000_000),
  plan('Basic', 'annual', 250_000),
  plan('Plus', 'annual', 1_000_000),
  plan('Pro', 'annual', 2_500_000),
];

const wallet = (plan: string | null): Wallet => ({
  id: 'acct-7',
  remaining: 10,
  limit: 100,
  resetsAt: null,
  renewsAt: null,
  plan,
  store: plan === null ? null : 'apple',
});

describe('checkCatalog', () => {
  it('sorts by tokens and keeps the catalog order among equals', () => {
    const sorted = checkCatalog({ plans: CATALOG, sync: { ignored: true } });
    expect(sorted.map((p) => p.id)).toEqual([
      'com.mirabont.monthly.basic',
      'com.mirabont.annual.basic',
      'com.mirabont.monthly.plus',
      'com.mirabont.annual.plus',
      'com.mirabont.monthly.pro',
      'com.mirabont.annual.pro',
    ]);
  });

  it.each([
    ['no value', null],
    ['no plans', {}],
    ['an empty list', { plans: [] }],
    ['an identifier with capitals', { plans: [{ ...plan('Plus', 'monthly', 1), id: 'com.mirabont.monthly.Plus' }] }],
    ['a weekly period', { plans: [plan('Plus', 'monthly', 1), { ...plan('Plus', 'monthly', 1), period: 'weekly', id: 'com.mirabont.weekly.plus' }] }],
    ['an identifier of another period', { plans: [{ ...plan('Plus', 'monthly', 1), id: 'com.mirabont.annual.plus' }] }],
    ['an empty name', { plans: [{ name: '', period: 'monthly', id: 'com.mirabont.monthly.', tokens: 1 }] }],
    ['zero tokens', { plans: [plan('Plus', 'monthly', 0)] }],
    ['fractional tokens', { plans: [plan('Plus', 'monthly', 1.5)] }],
    ['an element that is no object', { plans: [plan('Plus', 'monthly', 1), 'Pro'] }],
  ])('refuses %s', (_, value) => {
    expect(() => checkCatalog(value)).toThrow('invalid_catalog');
  });
});

describe('plansView', () => {
  const sorted = checkCatalog({ plans: CATALOG });
  it.each([
    ['no plan highlights the lowest tier', null, null, null, 'monthly', 'Basic'],
    ['a basic plan highlights the next tier', 'com.mirabont.monthly.basic', null, null, 'monthly', 'Plus'],
    ['also in the other period', 'com.mirabont.monthly.basic', 'annual', null, 'annual', 'Plus'],
    ['an annual plan shows the annual period', 'com.mirabont.annual.plus', null, null, 'annual', 'Pro'],
    ['the top tier highlights itself', 'com.mirabont.monthly.pro', null, null, 'monthly', 'Pro'],
    ['a chosen tier survives a period change', null, 'annual', 'Plus', 'annual', 'Plus'],
    ['an unknown current tier starts from zero', 'com.mirabont.monthly.legacy', null, null, 'monthly', 'Basic'],
  ] as const)('%s', (_, current, period, tier, shownPeriod, highlighted) => {
    const view = plansView(sorted, wallet(current), period, tier);
    expect(view.shownPeriod).toBe(shownPeriod);
    expect(view.shown.every((p) => p.period === shownPeriod)).toBe(true);
    expect(view.highlighted?.name).toBe(highlighted);
  });

  it('falls back to the period of the first plan when the catalog lacks the current one', () => {
    const annualOnly = checkCatalog({ plans: CATALOG.filter((p) => p.period === 'annual') });
    const view = plansView(annualOnly, null, null, null);
    expect(view.periods).toEqual(['annual']);
    expect(view.shownPeriod).toBe('annual');
    expect(view.highlighted?.id).toBe('com.mirabont.annual.basic');
  });

  it('offers the periods in order and highlights nothing in an empty catalog', () => {
    expect(plansView(sorted, null, null, null).periods).toEqual(['monthly', 'annual']);
    expect(plansView([], null, null, null).highlighted).toBeNull();
  });
});

describe('plansNotice', () => {
  const low = { ...wallet(null), remaining: 1 };
  const full = { ...wallet(null), remaining: 100 };
  it.each([
    ['low with a low balance', 'low', low, 'Less than 20% of your tokens remain.'],
    ['low after the balance recovered', 'low', full, null],
    ['low without a wallet', 'low', null, null],
    ['insufficient', 'insufficient', full, 'Not enough tokens.'],
    ['pdf without a plan', 'pdf', full, 'Emailing a PDF requires a subscription.'],
    ['pdf with a plan', 'pdf', wallet('com.mirabont.monthly.plus'), null],
    ['manual', 'manual', low, null],
  ] as const)('%s', (_, reason, value, notice) => {
    expect(plansNotice(reason, value)).toBe(notice);
  });
});
