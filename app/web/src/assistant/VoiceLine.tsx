// The voice line in the greeting vista: a drawing of sound waves with the orb in front,
// which opens the assistant.
import { Mic } from 'lucide-preact';
import { WAVES } from './wave';
import './assistant.css';

export function VoiceLine(props: { label: string; onopen: () => void }) {
  return (
    <div class="voice-line">
      <svg class="voice-waves" viewBox="0 0 720 148" preserveAspectRatio="none" aria-hidden="true">
        <defs>
          <linearGradient id="voice-line" x1="0" y1="0" x2="1" y2="0">
            <stop offset="0" stop-color="#8166ff" stop-opacity="0" />
            <stop offset="0.25" stop-color="#b496ff" />
            <stop offset="0.48" stop-color="#ffffff" />
            <stop offset="0.68" stop-color="#ffb4f4" />
            <stop offset="1" stop-color="#f7a9ec" stop-opacity="0" />
          </linearGradient>
        </defs>
        {WAVES.map((points, t) => (
          <polyline
            key={t}
            points={points}
            fill="none"
            stroke="url(#voice-line)"
            stroke-width={t === 5 ? 2.4 : 1.1}
            opacity={t === 5 ? 0.92 : 0.5}
            class={t % 3 === 0 ? 'wave dashed' : 'wave'}
          />
        ))}
      </svg>
      <button type="button" class="voice-orb" aria-label={props.label} title={props.label} onClick={props.onopen}>
        <Mic aria-hidden="true" />
      </button>
    </div>
  );
}
