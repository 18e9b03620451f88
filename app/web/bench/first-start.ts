// The first start: a new page on the stored workspace, timed from the start of its navigation
// to the first painted frame that shows items (an event in the week view, or a row), and on
// until the main thread rests. The page is closed after.
import { openPage, type NativeHandler, type PageOptions } from '../tests/browser/harness';
import { probePage, type Probe, type Sample } from './page-probe';

function watchFirstItems() {
  const w = window as unknown as { __firstFrame?: number };
  const observer = new MutationObserver(() => {
    if (!document.querySelector('.board .event, .item-row')) return;
    observer.disconnect();
    requestAnimationFrame(() => setTimeout(() => (w.__firstFrame = performance.now()), 0));
  });
  observer.observe(document, { subtree: true, childList: true });
}

export async function firstFrame(
  native: NativeHandler,
  viewport: { width: number; height: number },
  options: PageOptions = {},
): Promise<Sample> {
  const run = await openPage(native, viewport, {
    ...options,
    prepare: async (page) => {
      await probePage(page);
      await page.addInitScript(watchFirstItems);
    },
  });
  try {
    await run.page.waitForFunction(() => (window as unknown as { __firstFrame?: number }).__firstFrame !== undefined);
    return await run.page.evaluate(async () => {
      const w = window as unknown as { __firstFrame: number; __probe: Probe };
      const end = await w.__probe.restEnd(w.__firstFrame);
      return { frame: w.__firstFrame, idle: Math.max(end, w.__firstFrame) };
    });
  } finally {
    await run.close();
  }
}
