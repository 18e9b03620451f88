// A file drop zone: listens in the capture phase so that it sees a drag before the editor
// does, marks itself while files hover over it and hands over the dropped files in order.
// Text drags pass through untouched.
export const DROP_ACTIVE = 'note-file-drop-active';

const carriesFiles = (event: DragEvent) => Array.from(event.dataTransfer?.types ?? []).includes('Files');

export function attachDropZone(element: HTMLElement, onFiles: (files: File[]) => void, enabled: () => boolean): () => void {
  const over = (event: DragEvent) => {
    if (!enabled() || !carriesFiles(event)) return;
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
    element.classList.add(DROP_ACTIVE);
  };
  const leave = (event: DragEvent) => {
    const next = event.relatedTarget as Node | null;
    if (next && element.contains(next)) return;
    element.classList.remove(DROP_ACTIVE);
  };
  const drop = (event: DragEvent) => {
    element.classList.remove(DROP_ACTIVE);
    if (!enabled() || !carriesFiles(event)) return;
    event.preventDefault();
    // The drop is ours: the editor inside must not insert the files a second time.
    event.stopPropagation();
    const files = Array.from(event.dataTransfer?.files ?? []);
    if (files.length > 0) onFiles(files);
  };
  element.addEventListener('dragenter', over, true);
  element.addEventListener('dragover', over, true);
  element.addEventListener('dragleave', leave, true);
  element.addEventListener('drop', drop, true);
  return () => {
    element.removeEventListener('dragenter', over, true);
    element.removeEventListener('dragover', over, true);
    element.removeEventListener('dragleave', leave, true);
    element.removeEventListener('drop', drop, true);
  };
}
