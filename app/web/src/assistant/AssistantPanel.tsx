// The assistant panel: the draft with the recorder, the context switch, the request, the
// reply and one review button per proposal. Signed out, it only offers to sign in.
import { ChevronRight } from 'lucide-preact';
import { PlansLink } from '../plans/PlansLink';
import { useShell } from '../shell/services';
import { isDeletion, proposalTitle } from './proposals';
import { Recorder } from './Recorder';
import { INPUT_LIMIT } from './requests';
import './assistant.css';

export function AssistantPanel() {
  const shell = useShell();
  const { t, busy, voice } = shell;
  if (!voice) return null;
  return (
    <div class="assistant">
      <PlansLink disabled={voice.recording || voice.transcribing} />
      {shell.boot.owner === 'local' ? (
        <>
          <p>{t('Sign in to use dictation and the AI assistant.')}</p>
          <button type="button" class="primary" onClick={() => shell.openPanel('phone')}>
            {t('Sign in')}
          </button>
        </>
      ) : (
        <div class="assistant-form">
          <label>
            {t('Describe an event or a task.')}
            <textarea
              rows={3}
              maxLength={INPUT_LIMIT}
              placeholder={t('Schedule a design review tomorrow at 3 PM')}
              value={voice.input}
              onInput={(event) => voice.setInput((event.currentTarget as HTMLTextAreaElement).value)}
            />
          </label>
          <Recorder voice={voice} />
          <label class="check">
            <input
              type="checkbox"
              checked={voice.includeContext}
              onChange={(event) => voice.setIncludeContext((event.currentTarget as HTMLInputElement).checked)}
            />
            {t('Include up to 40 events and tasks')}
          </label>
          <p class="note">{t('Your request and selected context go to Halvoreth and the AI provider. Uses account tokens.')}</p>
          <button
            type="button"
            class="primary"
            data-ask
            disabled={busy || voice.input.trim() === '' || voice.recording}
            onClick={() => void voice.askAssistant()}
          >
            {busy ? '…' : t('Ask assistant')}
          </button>
          {voice.reply !== '' && <p class="assistant-reply">{voice.reply}</p>}
          {voice.proposals.length > 0 && (
            <div class="proposals">
              {voice.proposals.map((proposal, index) => (
                <button key={index} type="button" class="item-row" data-proposal={index} onClick={() => voice.reviewProposal(proposal)}>
                  <span class="row-main">
                    {t(isDeletion(proposal) ? 'Review deletion' : 'Review change')} <b>{proposalTitle(proposal, voice.snapshot)}</b>
                  </span>
                  <ChevronRight class="chevron" aria-hidden="true" />
                </button>
              ))}
            </div>
          )}
        </div>
      )}
    </div>
  );
}
