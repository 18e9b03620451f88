// Run in the real page by page-script: what any script in the page could send. The stored
// workspace is read before and after through the same handler.
const post = async (text) => String(await window.webkit.messageHandlers.mirabont.postMessage(text));
const nested = (n) => '['.repeat(n) + ']'.repeat(n);
const save = (n) => `{"cmd":"save","args":{"owner":"local","version":1,"data":{"cursor":0,"notes":${nested(n)},"plans":{}}}}`;
const load = '{"cmd":"load","args":{}}';
const before = await post(load);
const answers = [
  await post(save(100000)),
  await post(save(1000000)),
  await post(`{"cmd":"request","args":{"action":"sync","owner":"local","body":${nested(100000)}}}`),
  await post(`{"cmd":"request","args":{"action":"sync","owner":"local","body":${nested(1000000)}}}`),
];
const after = await post(load);
return JSON.stringify({ answers, unchanged: before === after, version: JSON.parse(after).ok.version });
