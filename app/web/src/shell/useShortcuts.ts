// The page's keys: Cmd/Ctrl+K opens search, "n" a new event on the selected day. Both act only
// while the panel is closed, and neither while the update sheet or the plans dialog is up.
import { useEffect } from 'preact/hooks';

export function useShortcuts(keys: { isPanelOpen: () => boolean; search: () => void; newItem: () => void }) {
  // Registered anew every render, so the keys see the current state.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (document.getElementById('updates-title') || document.querySelector('dialog.plans[open]')) return;
      if ((event.metaKey || event.ctrlKey) && event.key.toLowerCase() === 'k') {
        event.preventDefault();
        if (!keys.isPanelOpen()) keys.search();
        return;
      }
      if (event.key === 'n' && !event.metaKey && !event.ctrlKey && !event.altKey && !keys.isPanelOpen()) {
        event.preventDefault();
        keys.newItem();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  });
}
