// Step 9, an attachment upload on a third instance in Japanese: the progress bar follows the
// channel's messages, turns indeterminate while storage is confirmed, and the note goes to the
// service only after the upload answered and the file left the device's copy.
import { messageTables, translate } from '../../i18n';
import { newId } from '../../model';
import { settled } from '../../shell/settled';
import { check, checkUsage, fail, text, wait } from '../checks';
import { UPLOAD_NAME, uploadBoot, uploadService } from '../fixtures/upload';
import { withInstance } from '../instance';
import { NOTES_TAB, showTab } from '../screens';
import type { Step } from './context';

const japanese = (key: string, params?: Record<string, string | number>) => translate('ja', key, params);
const isJapanese = (shown: string, key: string, params?: Record<string, string | number>) =>
  shown === japanese(key, params) && shown !== translate('en', key, params);

// The native side's way to the page: a message on the upload's progress channel.
const progressMessage = (channel: string | null, percent: number) => window.__mirabontChannel?.(channel ?? '', JSON.stringify(percent));

export const upload: Step = async () => {
  // The instance opens in Japanese; the driver's own comparisons need that table too.
  await messageTables.load('ja');
  const assetId = newId();
  const boot = uploadBoot(assetId, Date.now());
  const service = uploadService(boot, assetId);
  await withInstance('upload', boot, service.invoke, async (root, recorded) => {
    try {
      await showTab(root, NOTES_TAB);
      const bar = () => root.querySelector<HTMLProgressElement>('.note-upload-status progress');
      const line = () => text(root.querySelector('.note-upload-status span'));
      const local = () => Object.prototype.hasOwnProperty.call(service.saved.assets ?? {}, assetId);
      // What the stand-in refused ends the step with its own text.
      const seen = (test: () => unknown) => () => {
        if (service.violation) fail(service.violation);
        return test();
      };
      await wait(seen(() => bar()?.getAttribute('value') === '0' && service.channel), 'Missing attachment upload progress');

      progressMessage(service.channel, 45);
      await wait(seen(() => bar()?.getAttribute('value') === '45'), 'Attachment progress did not update');
      check(
        isJapanese(bar()!.getAttribute('aria-label') ?? '', 'Attachment upload') &&
          isJapanese(line(), '{name} · Uploading {percent}%', { name: UPLOAD_NAME, percent: 45 }),
        'Japanese upload progress remained in English',
      );

      progressMessage(service.channel, 100);
      await wait(seen(() => bar() && !bar()!.hasAttribute('value')), 'Missing confirmation phase');
      check(isJapanese(line(), '{name} · Confirming storage…', { name: UPLOAD_NAME }), 'Storage confirmation did not follow the selected language');

      await settled();
      seen(() => true)();
      check(local() && service.sentEdits.length === 0, 'Attachment finished before the server response');
      check(!recorded.some(([event]) => event === 'attachment_success'), 'Usage marked the upload complete too early');

      service.release();
      await wait(seen(() => service.sentEdits.length > 0 && !bar() && !local()), 'Attachment did not finish after confirmation');
      checkUsage(recorded, [['attachment_start'], ['attachment_success']]);
    } finally {
      service.release();
    }
  });
};
