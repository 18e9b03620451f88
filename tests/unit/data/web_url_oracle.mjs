// Reference verdicts from Node's built-in WHATWG URL parser for the differential test.
// Reads one JSON string per line on standard input; prints one JSON line per input:
// "refused" for a failure or a scheme other than http/https, else [href, username, password, hostname].
import { createInterface } from 'node:readline';

const lines = createInterface({ input: process.stdin, crlfDelay: Infinity });
const out = [];
for await (const line of lines) {
  if (line === '') continue;
  const input = JSON.parse(line);
  let verdict = 'refused';
  try {
    const url = new URL(input);
    if (url.protocol === 'http:' || url.protocol === 'https:') verdict = [url.href, url.username, url.password, url.hostname];
  } catch {}
  out.push(JSON.stringify(verdict));
}
process.stdout.write(out.join('\n') + '\n');
