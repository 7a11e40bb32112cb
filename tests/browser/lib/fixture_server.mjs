// A small HTTP server on 127.0.0.1 for trying the circle page's script on its own: it serves
// the page template with a title put into its slot, the script file unchanged, and answers
// "toolface.json" as the test tells it, recording every poll.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const resourcesDir = process.env.KORVEL_ROOT
  ? path.join(process.env.KORVEL_ROOT, 'resources')
  : path.resolve(here, '../../../resources');

export const fixtureTitle = 'Fixture title';

// The circle page: the template's bytes before its title slot, the title, the bytes after.
export function circlePage(title) {
  const bytes = fs.readFileSync(path.join(resourcesDir, 'TFDIAGR.html'));
  const open = bytes.indexOf('</{>');
  const close = bytes.indexOf('</}>', open);
  return Buffer.concat([bytes.subarray(0, open), Buffer.from(title), bytes.subarray(close + 4)]);
}

export function onlineDoc(fields = {}) {
  return JSON.stringify({ KorvelOnline: true, Magn: false, otkl0: 0, otklDelta: 45, tfs: [], ...fields });
}

// answer(poll) gives { status, body, delayMs, drop, hold } for each poll; `polls` lists them.
// A held poll is answered only when the test calls its `release(answer)`, with that answer.
export async function startFixtureServer() {
  const page = circlePage(fixtureTitle);
  const script = fs.readFileSync(path.join(resourcesDir, 'ToolfaceDiagr.js'));
  const state = {
    answer: () => ({ status: 200, body: onlineDoc() }),
    gen: 0, // changed with every new answer; each poll records the one it got
    polls: [],
  };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const first = url.pathname.split('/')[1] || '';
    if (first === 'toolface.json') {
      const poll = { at: Date.now(), cookie: req.headers.cookie || '', answeredAt: null, gen: state.gen };
      state.polls.push(poll);
      const a = state.answer(poll);
      const send = (how) => {
        poll.answeredAt = Date.now();
        if (how.drop) {
          req.socket.destroy();
          return;
        }
        res.writeHead(how.status ?? 200, { 'Content-Type': 'application/json' });
        res.end(how.body ?? '');
      };
      if (a.hold) poll.release = send;
      else if (a.delayMs) setTimeout(() => send(a), a.delayMs);
      else send(a);
    } else if (first === 'ToolfaceDiagr.js') {
      res.writeHead(200, { 'Content-Type': 'text/javascript; charset=UTF-8' });
      res.end(script);
    } else {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=UTF-8' });
      res.end(page);
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  return {
    base,
    state,
    // From now on polls get `answer`; the generation that marks them.
    setAnswer(answer) {
      state.gen += 1;
      state.answer = typeof answer === 'function' ? answer : () => answer;
      return state.gen;
    },
    close() {
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}
