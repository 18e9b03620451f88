// The editor's attachment queue: the files of one drop, paste or choice form a group; groups
// are worked one at a time and their files in order. Each file of a group is checked and read;
// the group's files are then staged in one commit (each commit saves every staged file again,
// so one per file would cost the square of the count) and inserted in order. The per-note
// count is checked against the document and the files read before. A refused file shows its
// message and the group goes on; a refused staging fails the whole group.
import { newId } from '../model/ids';
import type { StagedAsset } from '../model/workspace';
import { toBase64 } from '../codecs/base64';
import { attachmentName, fileSizeProblem, MAX_ATTACHMENTS, type AttachSource } from './limits';
import { isPhoto } from './photo';

export interface Message {
  key: string;
  params?: Record<string, string | number>;
}

export interface QueueHost {
  alive(): boolean;
  attachmentCount(): number;
  stage(assets: StagedAsset[]): Promise<void>;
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

  // The file checked, read and made into an asset, or null with its message shown.
  const read = async (file: QueuedFile, source: AttachSource): Promise<StagedAsset | null> => {
    const problem = fileSizeProblem(file.size);
    if (problem) {
      host.setMessage(problem);
      return null;
    }
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      // A file that shrank or grew after it was chosen is checked again on its real bytes.
      const read = fileSizeProblem(bytes.length);
      if (read) {
        host.setMessage(read);
        return null;
      }
      return { id: newId(), name: attachmentName(file.name), image: isPhoto(source, bytes), data: toBase64(bytes) };
    } catch (error) {
      failed(error);
      return null;
    }
  };

  const failed = (error: unknown) => {
    const code = error instanceof Error ? error.message : String(error);
    host.setMessage({
      key: code === 'note_account_required' ? 'Sign in to attach files.' : 'Could not save the attachment. Check sign-in and storage.',
    });
  };

  const one = async (group: { files: QueuedFile[]; source: AttachSource }): Promise<void> => {
    const assets: StagedAsset[] = [];
    for (const file of group.files) {
      if (!host.alive()) return;
      if (host.attachmentCount() + assets.length >= MAX_ATTACHMENTS) {
        host.setMessage({ key: 'You can attach up to {count} files per note.', params: { count: MAX_ATTACHMENTS } });
        break;
      }
      const asset = await read(file, group.source);
      if (asset) assets.push(asset);
    }
    // Files read for an editor that is gone are not staged: nothing would refer to them.
    if (assets.length === 0 || !host.alive()) return;
    try {
      await host.stage(assets);
    } catch (error) {
      failed(error);
      return;
    }
    for (const asset of assets) {
      if (!host.alive()) break;
      host.insert(asset.image ? 'image' : 'fileAttachment', { assetId: asset.id, name: asset.name }, group.source);
    }
  };

  const work = async () => {
    working = true;
    host.setPreparing(true);
    try {
      while (groups.length > 0) await one(groups.shift()!);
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
