// The recorder: record or stop (with the seconds so far), then send or discard the clip.
// Shown in the assistant panel and in the note editor's record mode.
import { Mic, Trash2 } from 'lucide-preact';
import { useShell } from '../shell/services';
import type { Voice } from './voice';

export function Recorder(props: { voice: Voice }) {
  const { t, busy } = useShell();
  const { voice } = props;
  return (
    <div class="recorder">
      <button type="button" class="plain" data-record-button disabled={busy} onClick={() => void voice.startOrStopRecording()}>
        <Mic aria-hidden="true" />
        {voice.recording ? (
          <>
            {t('Stop')}
            {' · '}
            {voice.seconds}
            {'s'}
          </>
        ) : (
          t('Record')
        )}
      </button>
      {voice.clip !== '' && (
        <>
          <button type="button" class="primary" data-send-clip disabled={busy} onClick={() => void voice.transcribeClip()}>
            {voice.transcribing ? '…' : t('Send & transcribe')}
          </button>
          <button type="button" class="plain icon" aria-label={t('Discard')} title={t('Discard')} disabled={busy} onClick={voice.discardRecording}>
            <Trash2 aria-hidden="true" />
          </button>
        </>
      )}
      <p class="note">{t('Up to 30 seconds. Sending audio to Halvoreth for dictation costs 5 tokens per second.')}</p>
    </div>
  );
}

