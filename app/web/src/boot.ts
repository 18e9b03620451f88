// Boot record: what `load` answers.
export interface BootRecord {
  data: unknown;
  version: number;
  owner: string;
  email: string | null;
  smoke: boolean;
}

// A usage event as the smoke-test recorder keeps it: the tracker call's arguments as passed.
export type RecordedEvent = [event: string, target?: string, reason?: string];

export const FAILURE_TEXT =
  'Mirabont could not open the calendar. Close other windows and restart. Your data has not been reset.';
