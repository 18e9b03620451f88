// The attachment upload line on the notes screen: the running upload with its progress, or
// the last upload error.
import { useShell } from '../shell/services';
import { ACCOUNT_LIMIT_MIB, FILE_LIMIT_MIB } from './limits';

export function uploadErrorText(code: string): [string, Record<string, number>?] {
  if (code === 'note_file_too_large') return ['This attachment exceeds the {fileLimit} MiB file limit.', { fileLimit: FILE_LIMIT_MIB }];
  if (code === 'note_files_limit') {
    return ['Your account has reached the {accountLimit} MiB attachment limit. The file is saved on this device.', { accountLimit: ACCOUNT_LIMIT_MIB }];
  }
  return ['The attachment is saved on this device. Upload will retry during sync.'];
}

export function UploadStatus() {
  const { sync, t } = useShell();
  const upload = sync.upload;
  if (upload) {
    const done = upload.percent >= 100;
    const text = done
      ? t('{name} · Confirming storage…', { name: upload.name })
      : t('{name} · Uploading {percent}%', { name: upload.name, percent: upload.percent });
    return (
      <div class="note-upload-status">
        <span>{text}</span>
        {done ? (
          <progress max={100} aria-label={t('Attachment upload')} aria-valuetext={text} />
        ) : (
          <progress max={100} value={upload.percent} aria-label={t('Attachment upload')} aria-valuetext={text} />
        )}
      </div>
    );
  }
  if (sync.uploadError === '') return null;
  const [key, params] = uploadErrorText(sync.uploadError);
  return (
    <p class="note-upload-status" role="status">
      {t(key, params)}
    </p>
  );
}
