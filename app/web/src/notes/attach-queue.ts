// The editor's attachment queue: the files of one drop, paste or choice form a group; groups
// are worked one at a time and their files in order, so the per-note count is checked against
// the document after the previous file was inserted. Each file is checked, read, staged and
// then inserted; a refused file shows its message and the group goes on.
import { newId } from '../model/ids';
import type { StagedAsset } from '../model/workspace';
import { toBase64 } from './base64';
import { attachmentName, fileSizeProblem, MAX_ATTACHMENTS, type AttachSource } from './limits';
import { isPhoto } from './photo';

export interface Message {
  key: string;
  params?: Record<string, string | number>;
}

export interface QueueHost {
  alive(): boolean;
  attachmentCount(): number;
  stage(asset: StagedAsset): Promise<void>;
  insert(node: 'image' | 'fileAttachment', attrs: { assetId: string; name: string }, source: AttachSource): void;
  setMessage(message: Message | null): void;
  setPreparing(preparing: boolean): void;
}

// The file as the queue needs it: a File, or anything with a name, a size and its bytes.
export interface QueuedFile {
  name: string;
  size: number;
  arrayBuffer(): Promise<ArrayBuffer>;
}

export function createAttachQueue(host: QueueHost) {
  const groups: { files: QueuedFile[]; source: AttachSource }[] = [];
  let working = false;

  const one = async (file: QueuedFile, source: AttachSource): Promise<void> => {
    const problem = fileSizeProblem(file.size);
    if (problem) {
      host.setMessage(problem);
      return;
    }
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      // A file that shrank or grew after it was chosen is checked again on its real bytes.
      const read = fileSizeProblem(bytes.length);
      if (read) {
        host.setMessage(read);
        return;
      }
      const asset: StagedAsset = { id: newId(), name: attachmentName(file.name), image: isPhoto(source, bytes), data: toBase64(bytes) };
      await host.stage(asset);
      if (host.alive()) host.insert(asset.image ? 'image' : 'fileAttachment', { assetId: asset.id, name: asset.name }, source);
    } catch (error) {
      const code = error instanceof Error ? error.message : String(error);
      host.setMessage({
        key: code === 'note_account_required' ? 'Sign in to attach files.' : 'Could not save the attachment. Check sign-in and storage.',
      });
    }
  };

  const work = async () => {
    working = true;
    host.setPreparing(true);
    try {
      while (groups.length > 0) {
        const group = groups.shift()!;
        for (const file of group.files) {
          if (!host.alive()) break;
          if (host.attachmentCount() >= MAX_ATTACHMENTS) {
            host.setMessage({ key: 'You can attach up to {count} files per note.', params: { count: MAX_ATTACHMENTS } });
            break;
          }
          await one(file, group.source);
        }
      }
    } finally {
      working = false;
      host.setPreparing(false);
    }
  };

  const enqueue = (files: QueuedFile[], source: AttachSource): Promise<void> | undefined => {
    if (files.length === 0) return undefined;
    if (!working && groups.length === 0) host.setMessage(null);
    groups.push({ files, source });
    return working ? undefined : work();
  };

  return { enqueue, busy: () => working };
}
