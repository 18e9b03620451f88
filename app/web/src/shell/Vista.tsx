// The vista over the active screen: the greeting with today's date, the digest of today's
// events and the open tasks. The scene, the voice line and the sound button are other
// screens' places.
import { Moon, Sun } from 'lucide-preact';
import { greetingKey } from '../i18n';
import { occurrencesOn } from '../model';
import { usePlanner } from '../views/planner';
import { useShell, type TabKey } from './services';
import { openTaskCount } from './Sidebar';
import { longDate, wallHour } from './wall-time';

const reducedMotion = () =>
  typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;

// `onEventsToday` shows the calendar's list of today.
export function Vista({ wall, onTab, onEventsToday }: { wall: string; onTab: (tab: TabKey) => void; onEventsToday: () => void }) {
  const { t, locale } = useShell();
  const today = wall.slice(0, 10);
  const { rows } = usePlanner();
  const eventsToday = occurrencesOn(rows, today).filter((row) => row.item.kind === 'event').length;
  const hour = wallHour(wall);
  const Icon = hour >= 18 ? Moon : Sun;
  const greeting = t(greetingKey(hour)) + (locale === 'ko' ? '!' : '');

  const onPointer = (event: PointerEvent) => {
    if (event.pointerType !== 'mouse' || reducedMotion()) return;
    const vista = event.currentTarget as HTMLElement;
    const box = vista.getBoundingClientRect();
    vista.style.setProperty('--light-x', `${event.clientX - box.left}px`);
    vista.style.setProperty('--light-y', `${event.clientY - box.top}px`);
  };

  return (
    <section class="vista" role="presentation" onPointerMove={onPointer}>
      <div class="scene-place" data-place="scene" />
      <div class="greeting">
        <p class="date-line">
          <Icon aria-hidden="true" />
          <span>{longDate(wall, locale)}</span>
        </p>
        <h1>{greeting}</h1>
        <p class="digest">
          <button type="button" data-digest="events" onClick={onEventsToday}>
            {t('Events today · {count}', { count: eventsToday })}
          </button>
          <span class="separator" aria-hidden="true" />
          <button type="button" data-digest="tasks" onClick={() => onTab('tasks')}>
            {t('Tasks left · {count}', { count: openTaskCount(rows) })}
          </button>
        </p>
      </div>
      <div class="voice-place" data-place="voice" />
      <div class="sound-place" data-place="sounds" />
    </section>
  );
}
