// What the assistant and the recorder hold and what can be done with them, as the shell's
// services and the recorder's screens see it; `useVoice` holds it. Types only, so that the
// shell's services can name it without importing the hook, which reads those services.
import type { Workspace } from '../model';
import type { Proposal } from './proposals';

export interface VoiceState {
  recording: boolean;
  seconds: number;
  clip: string;
  transcribing: boolean;
  input: string;
  includeContext: boolean;
  reply: string;
  proposals: Proposal[];
  snapshot: Workspace;
}

export interface Voice extends VoiceState {
  setInput(text: string): void;
  setIncludeContext(on: boolean): void;
  openAssistant(): void;
  startOrStopRecording(): Promise<void>;
  discardRecording(): void;
  transcribeClip(): Promise<void>;
  askAssistant(): Promise<void>;
  reviewProposal(proposal: Proposal): void;
  // A sign-in or sign-out: the draft, the reply and the proposals belong to the old account.
  clearAccount(): void;
  // The note editor's plain text body takes transcripts while it is registered here.
  setNoteTarget(append: ((text: string) => void) | null): void;
}
