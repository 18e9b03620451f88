// English: every key is its own text.
import { messageKeys, type MessageTable } from '../keys';

export const en = Object.fromEntries(messageKeys.map((key) => [key, key])) as MessageTable;
