// A page for looking at the theme in a browser: a frame with the scene, a week board with a few
// blocks, and the sound panel, driven by the query (hour, dir, panel, burst). Used by look.mjs.
import { render } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import '../../../src/theme/theme.css';
import { appMarkUrl, installAppIcon } from '../../../src/theme/brand';
import { SceneBackdrop } from '../../../src/theme/scene/SceneBackdrop';
import { SoundSettings } from '../../../src/theme/sound/SoundSettings';
import { createSoundPlayer } from '../../../src/theme/sound/player';
import { DEFAULT_SOUND_PREFS, type SoundPrefs } from '../../../src/theme/sound/prefs';
import { CelebrationBurst } from '../../../src/theme/burst/burst';

const query = new URLSearchParams(location.search);
const hour = Number(query.get('hour') ?? 9);
document.documentElement.dir = query.get('dir') === 'rtl' ? 'rtl' : 'ltr';
const player = createSoundPlayer();
installAppIcon();
const t = (key: string) => (query.get('dir') === 'rtl' ? `«${key}»` : key);

const days = ['Sun 4', 'Mon 5', 'Tue 6', 'Wed 7', 'Thu 8', 'Fri 9', 'Sat 10'];
const blocks = [
  { day: 1, offset: 9, lanes: 1, index: 0, group: 'work', title: 'Design review', time: '09:00' },
  { day: 2, offset: 10.17, lanes: 1, index: 0, group: 'personal', title: 'Mirabont 일정', time: '10:10' },
  { day: 3, offset: 8.5, lanes: 2, index: 0, group: 'health', title: 'Run', time: '08:30' },
  { day: 3, offset: 9, lanes: 2, index: 1, group: 'study', title: 'Reading', time: '09:00' },
  { day: 5, offset: 11, lanes: 1, index: 0, group: 'work', title: 'Planning · +2', time: '11:00' },
];

function MonthView() {
  const names = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
  return (
    <section class="pane">
      <div class="month-board">
        {names.map((n) => (
          <span class="weekday">{n}</span>
        ))}
        {Array.from({ length: 42 }, (_, i) => {
          const day = ((i + 27) % 31) + 1;
          const muted = i < 4 || i > 34;
          const cls = ['cell', muted ? 'muted' : '', i === 9 ? 'selected' : '', i === 12 ? 'drop-date' : ''].join(' ');
          return (
            <div class={cls} role="group">
              <button class={i === 9 ? 'todaynum' : ''}>{day}</button>
              {i % 5 === 2 ? <button class="strip work">Design review</button> : null}
              {i % 7 === 3 ? <button class="strip health">Morning run by the lake</button> : null}
              {i === 16 ? (
                <>
                  <button class="strip study">Reading</button>
                  <button class="strip personal">Dinner</button>
                  <button class="more">+3</button>
                </>
              ) : null}
            </div>
          );
        })}
      </div>
    </section>
  );
}

function TaskView() {
  const rows = [
    ['Smoke A', 'work', false, ''],
    ['Smoke B', 'personal', false, 'drop-after'],
    ['Smoke C', 'study', false, ''],
    ['Pay the rent', 'personal', true, ''],
  ] as const;
  return (
    <section class="pane tasks">
      {(['Open', 'Completed'] as const).map((section) => (
        <div class="task-section">
          <h3>{section}</h3>
          {rows
            .filter((r) => r[2] === (section === 'Completed'))
            .map(([title, group, done, drop]) => (
              <div class={`item-row task-row ${group} ${done ? 'done' : ''} ${drop}`} role="group" draggable>
                <span class="grip" aria-hidden="true">⋮⋮</span>
                <button class="toggle" aria-label={done ? 'Reopen' : 'Complete'}>{done ? '●' : '○'}</button>
                <button class="row-main">{title}</button>
                <span class="date">2026-01-06 10:00</span>
                <span class="list-name">{group}</span>
              </div>
            ))}
        </div>
      ))}
    </section>
  );
}

function Look() {
  const [prefs, setPrefs] = useState<SoundPrefs>({ ...DEFAULT_SOUND_PREFS });
  const dialog = useRef<HTMLDialogElement>(null);
  useEffect(() => dialog.current?.showModal(), []);
  return (
    <>
      <div class="shell">
        <aside>
          <div class="brand">
            <img src={appMarkUrl} alt="" />
            <span>Mirabont</span>
          </div>
          <button class="search" type="button">
            <span class="label">Search</span>
            <kbd>Ctrl K</kbd>
          </button>
          <nav style={{ '--active': 0 }} aria-label="Menu">
            <button class="active" aria-pressed="true"><span class="label">Calendar</span></button>
            <button><span class="label">Tasks</span><span class="badge">3</span></button>
            <button><span class="label">Notes</span></button>
          </nav>
          <h3>My calendars</h3>
          <div class="filters">
            {['work', 'personal', 'health', 'study'].map((g, i) => (
              <button class={i === 2 ? `${g} off` : g} aria-pressed={i !== 2}>{g}</button>
            ))}
          </div>
          <button class="sync" type="button">
            <span class="sync-text">Sign in<small>Local only</small></span>
          </button>
        </aside>
        <main>
          <header class="vista" role="presentation">
            <SceneBackdrop hour={hour} />
            <div class="date-line">Tuesday, January 6</div>
            <h1>{hour < 12 ? 'Good morning' : hour < 18 ? 'Good afternoon' : 'Good evening'}</h1>
            <div class="digest">
              <button>Events today · 2</button>
              <span class="separator" />
              <button>Tasks left · 3</button>
            </div>
          </header>
          <div class="toolbar">
            <h2>January 2026</h2>
            <div class="segmented">
              <button>Day</button>
              <button class="active" aria-pressed="true">Week</button>
              <button>Month</button>
            </div>
            <button class="plain">Today</button>
            <button class="primary add"><span class="label">New event</span></button>
          </div>
          {query.get('view') === 'month' ? <MonthView /> : null}
          {query.get('view') === 'tasks' ? (
            <div class="toolbar">
              <h2>Tasks</h2>
              <div class="meter">
                <div role="progressbar" aria-valuemin={0} aria-valuenow={1} aria-valuemax={4} aria-label="Completed">
                  <div class="fill" style={{ width: '25%' }}>
                    <span class="sparkle" />
                  </div>
                </div>
                <span class="score">✓ 1/4</span>
              </div>
              <button class="primary">New task</button>
            </div>
          ) : null}
          {query.get('view') === 'tasks' ? <TaskView /> : null}
          {query.get('view') ? null : (
          <section class="week" style={{ '--days': 7 }}>
            <div class="week-head">
              <span class="zone">UTC</span>
              {days.map((d, i) => {
                const [name, num] = d.split(' ');
                return (
                  <button class={i === 2 ? 'selected current' : ''}>
                    {name}
                    <strong>{num}</strong>
                  </button>
                );
              })}
            </div>
            <div class="week-body">
              <div class="axis">
                {Array.from({ length: 24 }, (_, h) => (
                  <div class="hour">{h ? <span>{String(h).padStart(2, '0')}:00</span> : null}</div>
                ))}
              </div>
              {days.map((_, i) => (
                <div class={i === 2 ? 'day selected' : i === 4 ? 'day drop-date' : 'day'} role="group">
                  {Array.from({ length: 24 }, () => (
                    <button class="slot" tabIndex={-1} />
                  ))}
                  {blocks
                    .filter((b) => b.day === i)
                    .map((b) => (
                      <button
                        class={`event ${b.group}`}
                        style={{ '--offset': b.offset, '--lanes': b.lanes, '--index': b.index }}
                      >
                        <span>{b.title}</span>
                        <span class="time">{b.time}</span>
                      </button>
                    ))}
                  {i === 2 ? <div class="now" style={{ '--offset': 10.5 }} /> : null}
                  {i === 4 ? (
                    <div class="drop-time" style={{ '--offset': 10.75 }} aria-hidden="true">
                      <span>10:45</span>
                    </div>
                  ) : null}
                </div>
              ))}
            </div>
          </section>
          )}
        </main>
      </div>
      <div class="toast show" role="status">Saved on this device</div>
      {query.get('burst') ? <CelebrationBurst x={700} y={300} /> : null}
      {query.get('panel') === 'sounds' ? (
        <dialog ref={dialog} aria-labelledby="panel-title">
          <header>
            <h2 id="panel-title">{t('Sound effects')}</h2>
          </header>
          <SoundSettings
            locale="en"
            prefs={prefs}
            t={t}
            update={(change) => setPrefs({ ...prefs, ...change })}
            play={(event) => player.play(prefs, event)}
          />
        </dialog>
      ) : null}
    </>
  );
}

render(<Look />, document.getElementById('app')!);
