// The page's only way to the native side: named commands with a JSON argument object.
// `invoke` does not know the transport; `transport` picks the one the web view offers.

export type Invoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

interface ReplyHandler {
  postMessage(message: string): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, ReplyHandler | undefined> };
    __mirabontChannel?: (id: string, message: string) => void;
  }
}

type Send = (text: string) => Promise<string>;

function transport(): Send {
  const handler = window.webkit?.messageHandlers?.mirabont;
  if (!handler) return () => Promise.reject('bridge_unavailable');
  return async (text) => String(await handler.postMessage(text));
}

let send: Send | undefined;

// Arguments whose JSON text the caller already has (the workspace of a save, written mostly
// from kept texts); the message carries that text in the value's place.
const knownTexts = new WeakMap<object, string>();

// `text` must be what JSON.stringify(value) gives; `value` must not change afterwards.
export function withJsonText<T extends object>(value: T, text: string): T {
  knownTexts.set(value, text);
  return value;
}

// The same bytes as JSON.stringify({ cmd: command, args }).
function messageText(command: string, args: Record<string, unknown>): string {
  const textOf = (value: unknown) => (typeof value === 'object' && value !== null && knownTexts.get(value)) || JSON.stringify(value);
  // Joined with + rather than join(): a large text stays in pieces until the transport
  // copies it out once.
  let members = '';
  for (const key of Object.keys(args)) {
    const text = textOf(args[key]);
    if (text !== undefined) members += `${members === '' ? '' : ','}${JSON.stringify(key)}:${text}`;
  }
  return `{"cmd":${JSON.stringify(command)},"args":{${members}}}`;
}

// Native commands answer {"ok": value} or {"err": code}; a code rejects as the bare string.
export const invoke: Invoke = async (command, args = {}) => {
  send ??= transport();
  const answer = JSON.parse(await send(messageText(command, args))) as { ok?: unknown; err?: unknown };
  if ('err' in answer) throw answer.err;
  return answer.ok ?? null;
};

// Channels: the page names one, passes the name as an argument, and native code posts
// JSON messages to it until the page closes it.
const channels = new Map<string, (message: unknown) => void>();

export function openChannel(onMessage: (message: unknown) => void): { id: string; close(): void } {
  const id = crypto.randomUUID();
  channels.set(id, onMessage);
  window.__mirabontChannel ??= (channelId, message) => {
    channels.get(channelId)?.(JSON.parse(message));
  };
  return { id, close: () => channels.delete(id) };
}
