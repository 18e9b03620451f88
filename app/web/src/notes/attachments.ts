// The page's attachment operations: staging files into the workspace's `assets`, reading one
// back (staged here or from the service) and opening a link or an attachment's address in the
// browser through the native side.
import type { StagedAsset, Workspace } from '../model/workspace';
import { pageSettings } from '../settings';
import { codeError } from '../shell/errors';

// The product's API host, which serves attachment downloads (a build setting).
export const ATTACHMENT_HOST: string = pageSettings.apiHost;

export interface AttachmentHost {
  owner(): string;
  commit(mutate: (draft: Workspace) => boolean | void): Promise<boolean>;
  workspace(): Workspace;
  request(action: string, body: unknown): Promise<unknown>;
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
}

// The files of one drop or choice, staged in one commit.
export async function stageAttachments(host: AttachmentHost, assets: readonly StagedAsset[]): Promise<void> {
  if (host.owner() === 'local') throw codeError('note_account_required');
  await host.commit((draft) => {
    draft.assets ??= {};
    for (const asset of assets) draft.assets[asset.id] = { ...asset };
  });
}

export function stagedMime(asset: StagedAsset): string {
  if (!asset.image) return 'application/octet-stream';
  if (asset.data.startsWith('iVBOR')) return 'image/png';
  if (asset.data.startsWith('/9j/')) return 'image/jpeg';
  if (asset.data.startsWith('R0lG')) return 'image/gif';
  return 'image/webp';
}

export interface AttachmentData {
  name: string;
  data: string;
  mime: string;
}

export async function readAttachment(host: AttachmentHost, id: string): Promise<AttachmentData> {
  const assets = host.workspace().assets;
  if (assets && Object.hasOwn(assets, id)) {
    const asset = assets[id]!;
    return { name: asset.name, data: asset.data, mime: stagedMime(asset) };
  }
  const answer = (await host.request('note_file_read', { id })) as Partial<AttachmentData> | null;
  if (!answer || typeof answer.data !== 'string' || typeof answer.mime !== 'string') throw codeError('unexpected_response');
  return { name: String(answer.name ?? ''), data: answer.data, mime: answer.mime };
}

export function attachmentAddress(id: string, host: string = ATTACHMENT_HOST): string {
  return `https://${host}/account/files/${encodeURIComponent(id)}?download`;
}

export async function openNoteTarget(host: AttachmentHost, target: string, isAttachment: boolean): Promise<void> {
  const link = isAttachment ? attachmentAddress(target) : target;
  await host.invoke('open_note_link', { owner: host.owner(), link });
}

// Only data URLs of the four photo types with base64 content are shown as pictures.
export function isPictureUrl(url: string): boolean {
  return /^data:image\/(png|jpeg|gif|webp);base64,[A-Za-z0-9+/]*={0,2}$/.test(url);
}
