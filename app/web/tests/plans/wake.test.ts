import { describe, expect, it } from 'vitest';
import { wakeRefreshesWallet, type WakeState } from '../../src/plans/usePlans';

// The window's focus and coming online: the wallet follows the modal panel's state.
const idle: WakeState = { busy: false, recording: false, panelOpen: true, panelKind: 'edit', noteRecordMode: false, plansOpen: false };

describe('focus and online refresh the wallet', () => {
  it.each<[string, Partial<WakeState>, boolean]>([
    ['the plans dialog over an open panel', { plansOpen: true }, true],
    ['the plans dialog with the panel closed', { plansOpen: true, panelOpen: false }, false],
    ['the assistant panel', { panelKind: 'voice' }, true],
    ['the account panel', { panelKind: 'phone' }, true],
    ['the note panel recording', { panelKind: 'note', noteRecordMode: true }, true],
    ['the note panel writing', { panelKind: 'note' }, false],
    ['a panel that shows no balance', { panelKind: 'search' }, false],
    ['the assistant panel kind while the panel is closed', { panelKind: 'voice', panelOpen: false }, false],
    ['the assistant panel during an action', { panelKind: 'voice', busy: true }, false],
    ['the plans dialog while recording', { plansOpen: true, panelKind: 'voice', recording: true }, false],
  ])('%s', (_, change, refreshes) => {
    expect(wakeRefreshesWallet({ ...idle, ...change })).toBe(refreshes);
  });
});
