import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Note, Workspace } from '../../src/model';
import { memoryStore, openPage, startHarness, stopHarness } from './harness';

beforeAll(startHarness);
afterAll(stopHarness);

const NOTE_ID = 'bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb';
const note: Note = { kind: 'note', title: 'Trip', body: 'Trip\nPack the tent', createdAt: Date.UTC(2026, 11, 1), manualOrder: null };

describe('note packages in the note dialog', () => {
  it('downloads the stored note as a package and imports it back as a new note', async () => {
    const store = memoryStore();
    store.state.data = { plans: { [NOTE_ID]: { rev: 1, base: note, value: note } }, cursor: 0, enabled: false, notes: [], flight: [], schema: 2 };
    store.state.version = 1;
    const packages: { owner: unknown; data: string }[] = [];
    const run = await openPage((command, args) => {
      if (command === 'save_note_package') {
        packages.push({ owner: args.owner, data: args.data as string });
        return 'Mirabont-11111111-2222-4333-8444-555555555555.mirnote';
      }
      return store.handler(command, args);
    });
    const { page } = run;
    await page.click('nav button[aria-label="Notes"]');
    await page.click(`.note-row[data-id="${NOTE_ID}"]`);
    await page.click('.note-dialog button:has-text("Download note")');
    await expect.poll(() => packages.length).toBe(1);
    expect(packages[0]!.owner).toBe('local');
    const zip = Buffer.from(packages[0]!.data, 'base64');
    expect(zip.subarray(0, 4).toString('latin1')).toBe('PK\x03\x04');
    await page.waitForSelector('.toast.show');
    expect(await page.textContent('.toast')).toBe('Saved to Downloads · Mirabont-11111111-2222-4333-8444-555555555555.mirnote');
    // Drawn over the open dialog's backdrop: its own colour, not darkened by it.
    await page.waitForFunction(() => getComputedStyle(document.querySelector('.toast')!).opacity === '1');
    const toast = (await page.locator('.toast').boundingBox())!;
    const shot = await page.screenshot({ clip: { x: toast.x + 4, y: toast.y + toast.height / 2, width: 1, height: 1 } });
    const pixel = await page.evaluate(async (png) => {
      const image = await createImageBitmap(await (await fetch(`data:image/png;base64,${png}`)).blob());
      const context = new OffscreenCanvas(1, 1).getContext('2d')!;
      context.drawImage(image, 0, 0);
      return [...context.getImageData(0, 0, 1, 1).data.slice(0, 3)];
    }, shot.toString('base64'));
    // The toast's background, #313246.
    expect(pixel.map((channel, i) => Math.abs(channel - [0x31, 0x32, 0x46][i]!) <= 3)).toEqual([true, true, true]);

    await page.click('dialog .close');
    await page.click('section.notes .notes-toolbar button.primary');
    await page.setInputFiles('.note-dialog input[type=file]', { name: 'trip.mirnote', mimeType: 'application/octet-stream', buffer: zip });
    const notes = () =>
      Object.values((store.state.data as Workspace).plans)
        .map((entry) => entry.value)
        .filter((value): value is Note => value?.kind === 'note');
    await expect.poll(() => notes().length).toBe(2);
    expect(notes().map((n) => n.body)).toEqual(['Trip\nPack the tent', 'Trip\nPack the tent']);
    await run.close();
  });
});
