// Boot record: what `load` answers.
export interface BootRecord {
  data: unknown;
  version: number;
  owner: string;
  email: string | null;
  smoke: boolean;
}

export const FAILURE_TEXT =
  'Mirabont could not open the calendar. Close other windows and restart. Your data has not been reset.';
