// The vista over the active screen: the time-of-day scene (by the device's hour), the greeting
// with today's date in the reference zone, the digest of today's events and the open tasks,
// the voice line (the assistant's entry) and the sound button.
import { Moon, Sun } from 'lucide-preact';
import { greetingKey } from '../i18n';
import { SpeakerIcon } from '../theme/icons';
import { SceneBackdrop } from '../theme/scene/SceneBackdrop';
import { dayOccurrences } from '../views/occurrences';
import { usePlanner } from '../views/planner';
import { VoiceLine } from '../assistant/VoiceLine';
import { useShell, type TabKey } from './services';
import { openTaskCount } from './Sidebar';
import { longDate, wallHour } from './wall-time';

const reducedMotion = () =>
  typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;

// `onEventsToday` shows the calendar's list of today.
export function Vista(props: {
  wall: string;
  now: number;
  soundOn: boolean;
  onTab: (tab: TabKey) => void;
  onEventsToday: () => void;
}) {
  const { wall, now, soundOn, onTab, onEventsToday } = props;
  const shell = useShell();
  const { t, locale, openPanel } = shell;
  const today = wall.slice(0, 10);
  const { rows } = usePlanner();
  const eventsToday = dayOccurrences(rows, today).filter((row) => row.item.kind === 'event').length;
  const hour = wallHour(wall);
  const Icon = hour >= 18 ? Moon : Sun;
  const greeting = t(greetingKey(hour)) + (locale === 'ko' ? '!' : '');

  const onPointer = (event: PointerEvent) => {
    if (event.pointerType !== 'mouse' || reducedMotion()) return;
    const vista = event.currentTarget as HTMLElement;
    const box = vista.getBoundingClientRect();
    vista.style.setProperty('--light-x', `${event.clientX - box.left}px`);
    vista.style.setProperty('--light-y', `${event.clientY - box.top}px`);
    vista.dataset.lit = '';
  };
  // The light goes with the pointer; while it is drawn, every repaint of the band blends it in.
  const onLeave = (event: PointerEvent) => {
    delete (event.currentTarget as HTMLElement).dataset.lit;
  };

  return (
    <section class="vista" role="presentation" onPointerMove={onPointer} onPointerLeave={onLeave}>
      <SceneBackdrop hour={new Date(now).getHours()} />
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
      <div class="voice-place" data-place="voice">
        {shell.voice && <VoiceLine label={t('AI assistant')} onopen={shell.voice.openAssistant} />}
      </div>
      <button
        type="button"
        class="sound-button"
        aria-label={t('Sound effects')}
        title={t('Sound effects')}
        onClick={() => openPanel('sounds', 'input[role=switch]')}
      >
        <SpeakerIcon muted={!soundOn} />
      </button>
    </section>
  );
}
