// The item editor's usage events: `editor_open` when it opens on a new item, and
// `editor_cancel` when it goes away any other way than by its own save.
import { useCallback, useRef } from 'preact/hooks';
import type { EditorKind, Track } from './services';

export function useEditorTracking(track: Track) {
  const kind = useRef<EditorKind | null>(null);

  const end = useCallback(() => {
    if (kind.current === null) return;
    track('editor_cancel', kind.current);
    kind.current = null;
  }, [track]);

  return {
    start: (next: EditorKind) => {
      end();
      kind.current = next;
      track('editor_open', next);
    },
    end,
    // The editor's own save: no `editor_cancel`.
    finish: () => {
      kind.current = null;
    },
    kind: () => kind.current,
  };
}
