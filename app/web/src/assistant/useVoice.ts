// The assistant's and the recorder's state, held by the main component so that a draft, a
// reply and its proposals outlive the panel, and the operations on them. Every recording
// and every discard raises the generation; answers of an older one change nothing but
// their usage event. A clip lives only while the panel stays open.
import { useRef, useState } from 'preact/hooks';
import { emptyWorkspace, itemRows, newId, referenceZone } from '../model';
import type { ShellServices } from '../shell/services';
import type { EditorFields } from '../views/state';
import { createGenerations } from './generation';
import { editorFromProposal, proposalsOf, readProposal, type Proposal } from './proposals';
import type { Voice, VoiceState } from './voice';
import { assistantBody, contextItems, joinTranscript, speechLanguage, transcribeBody } from './requests';

export const RECORD_LIMIT_SECONDS = 30;
const MICROPHONE_MESSAGE = 'Check microphone access and try a longer recording.';
const CHANGED_MESSAGE = 'Calendar changed. Please ask again.';

const initial = (): VoiceState => ({
  recording: false,
  seconds: 0,
  clip: '',
  transcribing: false,
  input: '',
  includeContext: false,
  reply: '',
  proposals: [],
  snapshot: emptyWorkspace(),
});

export interface VoiceDeps {
  shell: ShellServices;
  setEditor: (fields: EditorFields) => void;
  // Timers are injectable so the second counter can be driven without waiting.
  every?: (ms: number, tick: () => void) => () => void;
}

const realEvery = (ms: number, tick: () => void) => {
  const timer = setInterval(tick, ms);
  return () => clearInterval(timer);
};

export function useVoice({ shell, setEditor, every = realEvery }: VoiceDeps): Voice {
  const [state, setState] = useState<VoiceState>(initial);
  // Operations read and write the state here: answers arrive between renders.
  const ref = useRef<VoiceState>(state);
  const change = (patch: Partial<VoiceState>) => {
    ref.current = { ...ref.current, ...patch };
    setState(ref.current);
  };
  const generations = useRef(createGenerations()).current;
  const clipRequestId = useRef('');
  const stopCounter = useRef<(() => void) | null>(null);
  const noteTarget = useRef<((text: string) => void) | null>(null);
  const shellRef = useRef(shell);
  shellRef.current = shell;

  const endCounter = () => {
    stopCounter.current?.();
    stopCounter.current = null;
  };

  const discardRecording = () => {
    const s = shellRef.current;
    generations.next();
    endCounter();
    clipRequestId.current = '';
    if (ref.current.recording) {
      s.track('record_failure', undefined, 'cancelled');
      s.invoke('stop_capture').catch(() => undefined);
    }
    if (ref.current.recording || ref.current.clip !== '') change({ clip: '', recording: false });
  };

  const startOrStopRecording = async () => {
    const s = shellRef.current;
    if (ref.current.recording) {
      await s.invoke('stop_capture').catch(() => undefined);
      return;
    }
    const g = generations.next();
    s.setPanelMessage('');
    change({ clip: '', recording: true, seconds: 0 });
    s.track('record_start');
    endCounter();
    stopCounter.current = every(1000, () => {
      if (generations.isCurrent(g) && ref.current.seconds < RECORD_LIMIT_SECONDS) change({ seconds: ref.current.seconds + 1 });
    });
    try {
      const clip = await s.invoke('capture');
      if (generations.isCurrent(g)) {
        clipRequestId.current = newId();
        change({ clip: typeof clip === 'string' ? clip : '' });
        shellRef.current.track('record_success');
      }
    } catch (error) {
      if (generations.isCurrent(g)) {
        shellRef.current.track('record_failure', undefined, shellRef.current.usageReason(error));
        shellRef.current.setPanelMessage(MICROPHONE_MESSAGE);
      }
    } finally {
      if (generations.isCurrent(g)) {
        endCounter();
        change({ recording: false });
      }
    }
  };

  const transcribeClip = async () => {
    const s = shellRef.current;
    const g = generations.current();
    const clip = ref.current.clip;
    if (clip === '') return;
    change({ transcribing: true });
    try {
      await s.runBusy(
        async () => {
          s.track('transcribe_start');
          const language = speechLanguage(s.workspaceNow(), s.locale);
          const answer = (await s.request('transcribe', transcribeBody(clipRequestId.current, clip, language))) as {
            text?: unknown;
            wallet?: unknown;
          } | null;
          const now = shellRef.current;
          if (!generations.isCurrent(g)) {
            now.track('transcribe_failure', undefined, 'cancelled');
            return;
          }
          // The answer's wallet replaces the balance; one without a wallet leaves none.
          now.updateWallet(answer?.wallet);
          clipRequestId.current = '';
          change({ clip: '' });
          const text = typeof answer?.text === 'string' ? answer.text : '';
          if (text === '') {
            now.track('transcribe_failure', undefined, 'empty');
            now.setPanelMessage('No speech detected.');
            return;
          }
          if (noteTarget.current) noteTarget.current(text);
          else change({ input: joinTranscript(ref.current.input, text, ' ') });
          now.track('transcribe_success');
        },
        (error) => {
          shellRef.current.track('transcribe_failure', undefined, shellRef.current.usageReason(error));
        },
      );
    } finally {
      change({ transcribing: false });
    }
  };

  const askAssistant = async () => {
    const s = shellRef.current;
    const input = ref.current.input;
    if (input.trim() === '' || s.boot.owner === 'local') return;
    const workspace = s.workspaceNow();
    change({ snapshot: workspace });
    const items = contextItems(itemRows(workspace), ref.current.includeContext);
    await s.runBusy(
      async () => {
        s.track('assistant_start');
        const body = assistantBody({
          requestId: newId(),
          input,
          items,
          locale: s.locale,
          zone: referenceZone(workspace),
          now: Date.now(),
        });
        const answer = (await s.request('assistant', body)) as { reply?: unknown; proposals?: unknown; wallet?: unknown } | null;
        change({ reply: typeof answer?.reply === 'string' ? answer.reply : '', proposals: proposalsOf(answer?.proposals) });
        const now = shellRef.current;
        now.updateWallet(answer?.wallet);
        now.track('assistant_success');
        now.warnLowBalance();
      },
      (error) => {
        shellRef.current.track('assistant_failure', undefined, shellRef.current.usageReason(error));
      },
    );
  };

  const reviewProposal = (proposal: Proposal) => {
    const s = shellRef.current;
    const workspace = s.workspaceNow();
    let fields: EditorFields;
    let remove: boolean;
    try {
      const read = readProposal(proposal, workspace, ref.current.snapshot);
      fields = editorFromProposal(read, workspace);
      remove = read.remove;
    } catch {
      s.setPanelMessage(CHANGED_MESSAGE);
      return;
    }
    setEditor(fields);
    s.openPanel(remove ? 'remove' : 'edit');
  };

  return {
    ...state,
    setInput: (text) => change({ input: text }),
    setIncludeContext: (on) => change({ includeContext: on }),
    openAssistant: () => {
      const s = shellRef.current;
      s.track('assistant_open');
      change({ input: '', reply: '', proposals: [], includeContext: false });
      s.openPanel('voice', 'textarea');
    },
    startOrStopRecording,
    discardRecording,
    transcribeClip,
    askAssistant,
    reviewProposal,
    clearAccount: () => change({ input: '', reply: '', proposals: [], snapshot: emptyWorkspace() }),
    setNoteTarget: (append) => {
      noteTarget.current = append;
    },
  };
}
