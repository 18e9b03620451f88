// Dictation into a note: while the note editor's plain text body is on screen in record mode,
// transcripts go to it (on a new line) instead of the assistant's draft. The note editor
// calls `useNoteDictation` and shows the `Recorder` under its plans link.
import { useEffect, useRef } from 'preact/hooks';
import type { Voice } from './voice';

export { appendToNoteBody } from './requests';

// `append` receives each transcript; `appendToNoteBody` joins it to the body.
export function useNoteDictation(voice: Voice | undefined, active: boolean, append: (text: string) => void): void {
  const latest = useRef(append);
  latest.current = append;
  const present = voice !== undefined;
  const target = useRef(voice);
  target.current = voice;
  useEffect(() => {
    if (!present || !active) return;
    target.current?.setNoteTarget((text) => latest.current(text));
    return () => target.current?.setNoteTarget(null);
  }, [present, active]);
}
