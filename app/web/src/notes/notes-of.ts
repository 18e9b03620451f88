// Reading notes out of plan records.
import type { Note } from '../model/records';

export const isNote = (value: unknown): value is Note =>
  typeof value === 'object' && value !== null && (value as { kind?: unknown }).kind === 'note';
