// The rich note editor: TipTap mounted into a host element by plain DOM, with the toolbar, the
// limits line, two status lines and the attachment queue around it. Every change of content
// is checked as a document and handed to the dialog through `change`; only allowed links are
// accepted and no link opens on a plain click.
import { Editor } from '@tiptap/core';
import { TaskItem, TaskList } from '@tiptap/extension-list';
import StarterKit from '@tiptap/starter-kit';
import { attachmentInventory, isAllowedLink, type RichDocument } from '../model/document';
import type { StagedAsset } from '../model/workspace';
import { createAttachQueue, type Message, type QueuedFile } from './attach-queue';
import { attachmentNode } from './attachment-node';
import { contentOf, documentFromText, type NoteContent } from './content';
import { attachDropZone } from './drop-zone';
import { noteEditorText } from './editor-korean';
import { ACCOUNT_LIMIT_MIB, FILE_LIMIT_MIB, PHOTO_TYPES, type AttachSource } from './limits';

export interface NoteEditorOptions {
  body: string;
  document?: RichDocument;
  language?: string;
  // The page's lookup; without it the editor uses its own Korean table for `language` "ko".
  translate?: (key: string, params?: Record<string, string | number>) => string;
  change: (content: NoteContent) => void;
  valid: (valid: boolean) => void;
  stage: (assets: StagedAsset[]) => Promise<void>;
  image: (assetId: string) => Promise<string>;
  open: (target: string, isAttachment: boolean) => void;
}

export interface NoteEditor {
  editor: Editor;
  // Focuses the editing area a frame later, when `wanted` still says so at that moment.
  focus(wanted?: () => boolean): void;
  attach(files: QueuedFile[], source: AttachSource): void;
  destroy(): void;
}

type Tool = { text: string; label: string; active?: (e: Editor) => boolean; run: (e: Editor) => void };

const TOOLS: Tool[] = [
  { text: 'B', label: 'Bold', active: (e) => e.isActive('bold'), run: (e) => e.chain().focus().toggleBold().run() },
  { text: 'I', label: 'Italic', active: (e) => e.isActive('italic'), run: (e) => e.chain().focus().toggleItalic().run() },
  { text: 'U', label: 'Underline', active: (e) => e.isActive('underline'), run: (e) => e.chain().focus().toggleUnderline().run() },
  {
    text: 'H', label: 'Heading',
    active: (e) => e.isActive('heading', { level: 2 }),
    run: (e) => e.chain().focus().toggleHeading({ level: 2 }).run(),
  },
  { text: '•', label: 'Bullet list', active: (e) => e.isActive('bulletList'), run: (e) => e.chain().focus().toggleBulletList().run() },
  { text: '1.', label: 'Numbered list', active: (e) => e.isActive('orderedList'), run: (e) => e.chain().focus().toggleOrderedList().run() },
  { text: '☑', label: 'Checklist', active: (e) => e.isActive('taskList'), run: (e) => e.chain().focus().toggleTaskList().run() },
];

function element<K extends keyof HTMLElementTagNameMap>(tag: K, props: Partial<HTMLElementTagNameMap[K]> = {}): HTMLElementTagNameMap[K] {
  return Object.assign(document.createElement(tag), props);
}

export function createNoteEditor(host: HTMLElement, options: NoteEditorOptions, initialFiles: QueuedFile[] = []): NoteEditor {
  const t = options.translate ?? noteEditorText(options.language);
  let alive = true;
  let contentValid = true;
  let preparing = false;
  const hadDocument = options.document !== undefined;

  host.classList.add('rich-note-editor');
  const toolbar = element('div', { className: 'rich-tools' });
  toolbar.setAttribute('role', 'toolbar');
  toolbar.setAttribute('aria-label', t('Note formatting'));
  const limits = element('small', {
    className: 'note-attachment-limits',
    textContent: t('Up to {fileLimit} MiB per file · {accountLimit} MiB per account. Uploads run during sync after saving.', {
      fileLimit: FILE_LIMIT_MIB,
      accountLimit: ACCOUNT_LIMIT_MIB,
    }),
  });
  const attachStatus = element('p', { className: 'rich-status' });
  attachStatus.setAttribute('role', 'status');
  const area = element('div', { className: 'rich-area' });
  const hint = element('small', { className: 'note-drop-hint', textContent: t('Drop photos or files here to attach.') });
  const formatStatus = element('p', { className: 'rich-status' });
  formatStatus.setAttribute('role', 'status');
  host.replaceChildren(toolbar, limits, attachStatus, area, hint, formatStatus);

  let attachMessage: Message | null = null;
  const showAttachStatus = () => {
    attachStatus.textContent = preparing ? t('Preparing attachment…') : attachMessage ? t(attachMessage.key, attachMessage.params) : '';
  };
  // Once destroyed, the editor reports nothing: the dialog may already show another note.
  const reportValid = () => {
    if (alive) options.valid(contentValid && !preparing);
  };

  const view = { label: t('Open attachment'), open: (id: string) => options.open(id, true), image: options.image, alive: () => alive };
  const editor = new Editor({
    element: area,
    extensions: [
      StarterKit.configure({
        heading: { levels: [1, 2, 3] },
        trailingNode: false,
        link: {
          openOnClick: false,
          autolink: false,
          linkOnPaste: false,
          isAllowedUri: (url) => isAllowedLink(url),
        },
      }),
      TaskList,
      TaskItem.configure({ nested: true }),
      attachmentNode('image', view),
      attachmentNode('fileAttachment', view),
    ],
    content: (options.document ?? documentFromText(options.body)).doc,
    editorProps: {
      attributes: {
        class: 'note-body',
        role: 'textbox',
        'aria-multiline': 'true',
        'aria-label': t('Note body'),
        dir: 'auto',
      },
      handleClick: (_view, _pos, event) => {
        const link = (event.target as HTMLElement | null)?.closest?.('a[href]');
        const href = link?.getAttribute('href') ?? '';
        if (!link || !isAllowedLink(href)) return false;
        event.preventDefault();
        if (event.metaKey || event.ctrlKey) options.open(href, false);
        return true;
      },
      handleDOMEvents: {
        // The editing view cancels the default of Escape, which would keep the dialog from
        // closing; claiming the key here leaves it to the dialog.
        keydown: (_view, event) => event.key === 'Escape',
        // The web view must never follow a link inside the note.
        click: (_view, event) => {
          if ((event.target as HTMLElement | null)?.closest?.('a[href]')) event.preventDefault();
          return false;
        },
      },
      handlePaste: (_view, event) => {
        const file = event.clipboardData?.files?.[0];
        if (!file || !file.type.startsWith('image/')) return false;
        queue.enqueue([file], 'photo');
        return true;
      },
    },
  });

  const onChange = () => {
    if (!alive) return;
    try {
      options.change(contentOf(editor.getJSON(), hadDocument));
      contentValid = true;
      reportValid();
      formatStatus.textContent = '';
    } catch {
      contentValid = false;
      reportValid();
      formatStatus.textContent = t('This note could not be saved in the shared format.');
    }
  };
  editor.on('update', onChange);

  const queue = createAttachQueue({
    alive: () => alive,
    attachmentCount: () => {
      try {
        return attachmentInventory({ version: 1, doc: editor.getJSON() as RichDocument['doc'] }).length;
      } catch {
        return 0;
      }
    },
    stage: options.stage,
    insert: (type, attrs, source) => {
      const node = { type, attrs };
      if (source === 'drop') {
        editor.chain().insertContentAt(editor.state.doc.content.size, node).run();
        return;
      }
      const $to = editor.state.selection.$to;
      editor.chain().insertContentAt($to.depth >= 1 ? $to.after(1) : $to.pos, node).run();
    },
    setMessage: (message) => {
      attachMessage = message;
      showAttachStatus();
    },
    setPreparing: (value) => {
      preparing = value;
      showAttachStatus();
      reportValid();
    },
  });

  // The toolbar; buttons keep the editing area's focus when pressed.
  const button = (text: string, label: string, run: () => void) => {
    const made = element('button', { type: 'button', textContent: text, title: t(label) });
    made.setAttribute('aria-label', t(label));
    made.addEventListener('mousedown', (event) => event.preventDefault());
    made.addEventListener('click', run);
    toolbar.append(made);
    return made;
  };
  const pressed = TOOLS.map((tool) => {
    const made = button(tool.text, tool.label, () => tool.run(editor));
    made.setAttribute('aria-pressed', 'false');
    return { tool, made };
  });
  const refreshPressed = () => {
    for (const { tool, made } of pressed) made.setAttribute('aria-pressed', String(tool.active!(editor)));
  };
  editor.on('transaction', refreshPressed);
  refreshPressed();

  const linkField = element('input', { type: 'url', placeholder: 'https://', hidden: true, className: 'rich-link' });
  linkField.setAttribute('aria-label', t('Link URL'));
  const hideLink = () => {
    linkField.hidden = true;
  };
  button(t('Link'), 'Insert link', () => {
    if (!linkField.hidden) return hideLink();
    linkField.value = String(editor.getAttributes('link').href ?? '');
    linkField.hidden = false;
    linkField.focus();
  });
  toolbar.append(linkField);
  linkField.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    const href = linkField.value.trim();
    if (href !== '' && !isAllowedLink(href)) {
      formatStatus.textContent = t('Enter a web address.');
      return;
    }
    const chain = editor.chain().focus();
    if (href === '') chain.extendMarkRange('link').unsetLink().run();
    else if (editor.state.selection.empty && !editor.isActive('link')) {
      chain.insertContent({ type: 'text', text: href, marks: [{ type: 'link', attrs: { href } }] }).run();
    } else chain.extendMarkRange('link').setLink({ href }).run();
    hideLink();
  });

  const picker = (label: string, accept: string, source: AttachSource) => {
    const input = element('input', { type: 'file', hidden: true, accept });
    input.dataset.picker = source;
    input.addEventListener('change', () => {
      const file = input.files?.[0];
      if (file) queue.enqueue([file], source);
      input.value = '';
    });
    button(t(label), label, () => input.click());
    toolbar.append(input);
  };
  picker('Photo', PHOTO_TYPES, 'photo');
  picker('File', '', 'file');
  button('↶', 'Undo', () => editor.chain().focus().undo().run());
  button('↷', 'Redo', () => editor.chain().focus().redo().run());
  button(t('Select all'), 'Select note body', () => editor.chain().focus().selectAll().run());

  const removeDropZone = attachDropZone(area, (files) => queue.enqueue(files, 'drop'), () => alive && !editor.view.dragging);

  if (initialFiles.length > 0) queue.enqueue(initialFiles, 'drop');

  return {
    editor,
    // As TipTap's focus command does, a frame later; the check is made when the frame comes.
    focus: (wanted = () => true) =>
      requestAnimationFrame(() => {
        if (!alive || !wanted()) return;
        editor.view.focus();
        editor.commands.scrollIntoView();
      }),
    attach: (files, source) => void queue.enqueue(files, source),
    destroy: () => {
      alive = false;
      removeDropZone();
      editor.destroy();
      host.replaceChildren();
      host.classList.remove('rich-note-editor');
    },
  };
}
