// The main window's greeting, by the hour in the user's reference time zone.
import type { LanguageCode } from './languages';
import { translate } from './translate';

export type GreetingKey = 'Good morning' | 'Good afternoon' | 'Good evening';

export function greetingKey(hour: number): GreetingKey {
  if (hour < 12) return 'Good morning';
  if (hour < 18) return 'Good afternoon';
  return 'Good evening';
}

// The hour (0-23) of `instant` on the wall clock of `timeZone`.
export function hourIn(instant: Date, timeZone: string): number {
  const hour = new Intl.DateTimeFormat('en-US', { hour: 'numeric', hourCycle: 'h23', timeZone })
    .formatToParts(instant)
    .find((part) => part.type === 'hour')!.value;
  return Number(hour);
}

export function greeting(code: LanguageCode, instant: Date, timeZone: string): string {
  const text = translate(code, greetingKey(hourIn(instant, timeZone)));
  return code === 'ko' ? `${text}!` : text;
}
