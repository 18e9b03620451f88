// The two attachment node types of a note ("image" and "fileAttachment"): block-level, atomic
// and draggable. In HTML they are a div marked with data-note-node, read back only when its
// assetid attribute is an attachment id. On screen each is a non-editable box with a button
// that opens the attachment; a photo loads its picture above the button.
import { mergeAttributes, Node } from '@tiptap/core';
import { isAssetId } from '../model/document';
import { isPictureUrl } from './attachments';

export interface AttachmentViewOptions {
  label: string; // the button's title, "Open attachment" in the interface language
  open: (assetId: string) => void;
  image: (assetId: string) => Promise<string>;
  alive: () => boolean;
}

export function attachmentNode(type: 'image' | 'fileAttachment', view: AttachmentViewOptions) {
  return Node.create({
    name: type,
    group: 'block',
    atom: true,
    draggable: true,
    selectable: true,
    addAttributes() {
      return {
        assetId: {
          default: null,
          parseHTML: (element: HTMLElement) => element.getAttribute('assetid'),
          renderHTML: (attrs: Record<string, unknown>) => ({ assetid: attrs.assetId }),
        },
        name: {
          default: '',
          parseHTML: (element: HTMLElement) => element.getAttribute('name') ?? element.textContent ?? '',
          renderHTML: (attrs: Record<string, unknown>) => ({ name: attrs.name }),
        },
      };
    },
    parseHTML() {
      return [
        {
          tag: `div[data-note-node="${type}"]`,
          getAttrs: (element: HTMLElement) => (isAssetId(element.getAttribute('assetid')) ? null : false),
        },
      ];
    },
    renderHTML({ node, HTMLAttributes }) {
      return ['div', mergeAttributes({ 'data-note-node': type }, HTMLAttributes), String(node.attrs.name ?? '')];
    },
    addNodeView() {
      return ({ node }) => {
        const dom = document.createElement('div');
        dom.className = 'note-asset';
        dom.contentEditable = 'false';
        dom.dataset.noteNode = type;
        const assetId = String(node.attrs.assetId ?? '');
        const name = String(node.attrs.name ?? '');
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = name;
        button.title = view.label;
        button.addEventListener('click', (event) => {
          event.preventDefault();
          view.open(assetId);
        });
        dom.append(button);
        if (type === 'image') {
          view.image(assetId).then(
            (url) => {
              if (!view.alive() || !isPictureUrl(url)) return;
              const picture = document.createElement('img');
              picture.alt = name;
              picture.addEventListener('error', () => picture.remove());
              picture.src = url;
              dom.insertBefore(picture, button);
            },
            () => undefined,
          );
        }
        return {
          dom,
          // The button's clicks belong to the button, not to the editor.
          stopEvent: (event: Event) => event.target === button,
          ignoreMutation: () => true,
        };
      };
    },
  });
}
