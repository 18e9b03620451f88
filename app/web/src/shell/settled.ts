// Waiting for the screen: resolves after the next frame and the tasks queued before it, so the
// renders that a state change scheduled have reached the document.
export const settled = (): Promise<void> =>
  new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
