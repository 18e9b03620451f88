// Waiting for the screen: resolves once the renders that a state change scheduled have reached
// the document and their effects have run. That is after the next frame, or after 50 ms when no
// frame comes first (a busy machine without a GPU may paint seldom; the renders and their
// effects do not wait for paint), and after the tasks queued until then.
const FRAME_OR_MS = 50;

export const settled = (): Promise<void> =>
  new Promise((resolve) => {
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      setTimeout(resolve, 0);
    };
    const timer = setTimeout(finish, FRAME_OR_MS);
    requestAnimationFrame(finish);
  });
