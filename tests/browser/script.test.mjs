// The circle page's script against a scripted "toolface.json": limit control and cookie,
// the drawing, status texts and the polling loop.
import assert from 'node:assert/strict';
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';

import { eventually, startBrowser } from './lib/browser.mjs';
import {
  circleGeometry,
  colours,
  isColour,
  isEmpty,
  lineNear,
  lineWidthAt,
  pixels,
  polar,
} from './lib/canvas.mjs';
import { fixtureTitle, onlineDoc, startFixtureServer } from './lib/fixture_server.mjs';

const textOffline = 'Корвела недоступна';
const textNoLink = 'Нет связи c KorvelHTTP';

let browser;
let fixture;
let page;

before(async () => {
  fixture = await startFixtureServer();
  browser = await startBrowser();
});

after(async () => {
  await browser?.close();
  await fixture?.close();
});

beforeEach(async () => {
  await browser.context.clearCookies();
  fixture.setAnswer({ status: 200, body: onlineDoc() });
  page = await browser.context.newPage();
});

afterEach(async () => {
  // The clock belongs to the browser context: one that a test stopped would stay stopped for
  // the pages of the tests after it.
  await page.clock.resume().catch(() => {});
  await page.close();
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Opens the circle page; its timers run on a clock that the test moves on, unless `realClock`.
// That clock runs on by itself as well, unless `paused`.
async function openCircle({ initScript, realClock = false, paused = false } = {}) {
  if (!realClock) await page.clock.install();
  if (paused) await page.clock.pauseAt(Date.now() + 1000);
  if (initScript) await page.addInitScript(initScript);
  await page.goto(`${fixture.base}/tf`);
}

const pageNow = () => page.evaluate(() => Date.now());

// Stops the page's clock where it is; from then on only the test moves it.
async function pauseClock() {
  await page.clock.pauseAt((await pageNow()) + 100);
}

// Moves the stopped clock of the page on to its time `t`.
async function runClockTo(t) {
  const ms = t - (await pageNow());
  if (ms > 0) await page.clock.runFor(ms);
}

// Holds every poll from now on: the list that they are added to, for the test to answer them.
function holdPolls() {
  const held = [];
  fixture.setAnswer((poll) => {
    held.push(poll);
    return { hold: true };
  });
  return held;
}

// Answers every held poll that has no answer yet with `answer`.
function releaseHeld(held, answer) {
  for (const poll of held) if (poll.answeredAt === null) poll.release(answer);
}

// Answers the held polls one after the other, each the given time (ms) after it was sent, the
// last with `last` and the others with the usual document; the stopped clock moves on through
// the gap before each next poll. Returns the page's time of the last answer, or of the first
// poll, sent as the page loaded, when there are no answers.
async function answerHeldPolls(held, answers, last = onlineDoc()) {
  let at = null;
  for (let i = 0; i < answers.length; i++) {
    if (i > 0) await runClockTo(at + 2000);
    await eventually(() => assert.equal(held.length, i + 1), 8000, 50);
    const { sentAt } = (await pageLog()).polls[i];
    await runClockTo(sentAt + answers[i]);
    held[i].release({ status: 200, body: i === answers.length - 1 ? last : onlineDoc() });
    await eventually(async () => assert.equal((await pageLog()).polls[i].end, 'load'), 8000, 50);
    at = (await pageLog()).polls[i].endedAt;
    assert.equal(at, sentAt + answers[i]);
  }
  if (at !== null) return at;
  await eventually(() => assert.equal(held.length, 1), 8000, 50);
  return (await pageLog()).polls[0].sentAt;
}

// What runs the page's script again besides its own timers: the page shown again after its
// browser was in the background, the page brought back from the browser's history, the window
// resized (a phone turned).
const wakeUp = {
  shown: () => page.evaluate(() => document.dispatchEvent(new Event('visibilitychange'))),
  restored: () => page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pageshow', { persisted: true }))),
  async resized() {
    await page.setViewportSize({ width: 600, height: 480 });
    await eventually(async () => assert.equal((await circleGeometry(page)).w, 600));
  },
};

const text = (id) => page.evaluate((i) => document.getElementById(i).textContent, id);

async function expectText(id, expected) {
  await eventually(async () => assert.equal(await text(id), expected));
}

// Moves the page's clock on until `cond` holds.
async function tickUntil(cond, what, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  while (!cond()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await page.clock.runFor(500);
    await sleep(20);
  }
}

// Gives later polls `answer` and returns once the page has handled one of them: it starts
// its next poll only after it has handled an answer.
async function answerWith(answer) {
  const gen = fixture.setAnswer(answer);
  const polls = fixture.state.polls;
  const got = () => polls.findIndex((p) => p.gen === gen && p.answeredAt !== null);
  await tickUntil(() => got() >= 0, 'a poll with the new answer');
  const i = got();
  await tickUntil(() => polls.length > i + 1, 'the poll after the new answer');
}

const serve = (doc) => answerWith({ status: 200, body: JSON.stringify(doc) });

const pageLog = () => page.evaluate(() => ({ polls: window.pollLog, texts: window.textLog }));

async function colourAt(g, a, f) {
  const [px] = await pixels(page, [polar(g, a, f)]);
  return px;
}

// Records every text that the page's script writes to document.cookie.
// Opens the circle with a line drawn at 60, then holds the next poll unanswered and stops
// the page's clock: the circle's geometry, the held polls and when that poll was sent.
async function holdOnePollAfterALine() {
  await openCircle({ initScript: recordPollsAndTexts });
  await serve(JSON.parse(onlineDoc({ tfs: [60] })));
  const g = await circleGeometry(page);
  const held = holdPolls();
  await tickUntil(() => held.length === 1, 'the poll left unanswered');
  await pauseClock();
  const { sentAt } = (await pageLog()).polls.at(-1);
  return { g, held, sentAt };
}

function recordCookieWrites() {
  const desc = Object.getOwnPropertyDescriptor(Document.prototype, 'cookie');
  window.cookieWrites = [];
  Object.defineProperty(Document.prototype, 'cookie', {
    configurable: true,
    get() {
      return desc.get.call(this);
    },
    set(v) {
      window.cookieWrites.push(v);
      desc.set.call(this, v);
    },
  });
}

// Records every request the page's script sends (when, and how and when it ended) in
// window.pollLog, and the texts of KorvelState and Magn after each change in window.textLog,
// all at the page's clock.
function recordPollsAndTexts() {
  window.pollLog = [];
  window.textLog = [];
  const send = XMLHttpRequest.prototype.send;
  XMLHttpRequest.prototype.send = function (body) {
    const entry = { sentAt: Date.now(), end: null, endedAt: null };
    window.pollLog.push(entry);
    for (const type of ['load', 'error', 'abort', 'timeout']) {
      this.addEventListener(type, () => {
        entry.end = type;
        entry.endedAt = Date.now();
      });
    }
    return send.call(this, body);
  };
  document.addEventListener('DOMContentLoaded', () => {
    const state = document.getElementById('KorvelState');
    const magn = document.getElementById('Magn');
    const note = () => window.textLog.push({ at: Date.now(), state: state.textContent, magn: magn.textContent });
    const watch = new MutationObserver(note);
    for (const el of [state, magn]) watch.observe(el, { childList: true, characterData: true, subtree: true });
  });
}

const plus = () => page.click('td.PlusMinus >> text="+"');
const minus = () => page.click('td.PlusMinus >> text="-"');

// The boxes of the limit panel and of the + and - cells, and whether each cell is the element
// hit at its own centre (nothing covers it).
const controls = (p) =>
  p.evaluate(() => {
    const box = (el) => {
      const r = el.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
    };
    return {
      panel: box(document.getElementById('rightPanel')),
      cells: [...document.querySelectorAll('td.PlusMinus')].map((el) => {
        const b = box(el);
        return { text: el.textContent, ...b, hit: document.elementFromPoint((b.left + b.right) / 2, (b.top + b.bottom) / 2) === el };
      }),
    };
  });

// Each of the + and - cells is at least 40 x 40 px, inside the window, uncovered, and its box
// does not meet the box of the disc.
function assertCellsUsable(g, cells, where) {
  const disc = { left: g.cx - g.r, top: g.cy - g.r, right: g.cx + g.r, bottom: g.cy + g.r };
  assert.deepEqual(cells.map((c) => c.text), ['+', '-'], where);
  for (const c of cells) {
    const what = `${where}: the ${c.text} cell ${JSON.stringify(c)}`;
    assert.ok(c.width >= 40 && c.height >= 40, `${what} is at least 40 x 40`);
    assert.ok(c.left >= 0 && c.top >= 0 && c.right <= g.w && c.bottom <= g.h, `${what} is in the window`);
    assert.ok(c.hit, `${what} is not covered`);
    const apart = c.right <= disc.left || c.left >= disc.right || c.bottom <= disc.top || c.top >= disc.bottom;
    assert.ok(apart, `${what} is clear of the disc ${JSON.stringify(disc)}`);
  }
}

describe('page and status texts', () => {
  test('the title carries the server title, the template texts stand until the first answer', async () => {
    fixture.setAnswer({ status: 200, body: onlineDoc(), delayMs: 1000 });
    await openCircle();
    assert.equal(await page.evaluate(() => document.querySelector('title').textContent),
      `${fixtureTitle}.  Круг отклонителя`);
    assert.equal(await text('KorvelState'), textOffline);
    assert.equal(await text('dostV'), '8');
    assert.equal(await text('Magn'), '');
    assert.equal(await text('Zero'), '0');
    assert.equal(await text('canvas'), 'Canvas not supported');
    await expectText('KorvelState', '');
  });

  test('the page\'s elements carry their styles; the tables cancel mouse-down and selection', async () => {
    await openCircle();
    const styles = await page.evaluate(() => {
      const pick = (el, props) => {
        const cs = getComputedStyle(el);
        return Object.fromEntries(props.map((n) => [n, cs.getPropertyValue(n)]));
      };
      const cell = document.querySelector('td.PlusMinus');
      return {
        body: pick(document.body, ['background-color']),
        dostT: pick(document.getElementById('dostT'), ['color', 'font-weight']),
        zero: pick(document.getElementById('Zero'), ['color', 'font-weight', 'position']),
        plusMinus: pick(cell, ['color', 'background-color', 'font-weight', 'cursor', 'opacity',
          'padding-top', 'text-align', 'user-select']),
        state: pick(document.getElementById('KorvelState'), ['color', 'font-weight', 'user-select']),
        magn: pick(document.getElementById('Magn'), ['color', 'font-weight', 'user-select']),
        panel: pick(document.getElementById('rightPanel'), ['position', 'top']),
        cellpadding: [document.getElementById('dostT').getAttribute('cellpadding'),
          document.getElementById('KorvelState').closest('table').getAttribute('cellpadding')],
        cancelled: ['dostV', 'KorvelState'].flatMap((id) => ['mousedown', 'selectstart'].map((type) => {
          const e = new Event(type, { bubbles: true, cancelable: true });
          document.getElementById(id).dispatchEvent(e);
          return e.defaultPrevented;
        })),
      };
    });
    assert.deepEqual(styles, {
      body: { 'background-color': 'rgb(0, 0, 0)' },
      dostT: { color: 'rgb(204, 204, 204)', 'font-weight': '700' },
      zero: { color: 'rgb(238, 238, 238)', 'font-weight': '700', position: 'absolute' },
      plusMinus: {
        color: 'rgb(0, 0, 0)', 'background-color': 'rgb(255, 255, 255)', 'font-weight': '900',
        cursor: 'pointer', opacity: '0.3', 'padding-top': '5px', 'text-align': 'center', 'user-select': 'none',
      },
      state: { color: 'rgb(255, 119, 119)', 'font-weight': '700', 'user-select': 'none' },
      magn: { color: 'rgb(255, 0, 255)', 'font-weight': '700', 'user-select': 'none' },
      panel: { position: 'absolute', top: '0px' },
      cellpadding: ['20', '5'],
      cancelled: [true, true, true, true],
    });
  });

  test('"Magn" and "KorvelOnline" set the M and the status text', async () => {
    await openCircle();
    const cases = [
      { doc: { KorvelOnline: false, Magn: true }, magn: 'M', state: textOffline },
      { doc: { KorvelOnline: true, Magn: true }, magn: 'M', state: '' },
      { doc: { KorvelOnline: true, Magn: false }, magn: '', state: '' },
      { doc: { KorvelOnline: false, Magn: false }, magn: '', state: textOffline },
    ];
    for (const c of cases) {
      await serve(JSON.parse(onlineDoc(c.doc)));
      assert.equal(await text('Magn'), c.magn, JSON.stringify(c.doc));
      assert.equal(await text('KorvelState'), c.state, JSON.stringify(c.doc));
    }
  });

  test('a failed poll shows the no-link text and keeps the drawing; polling goes on', async () => {
    await openCircle();
    await serve(JSON.parse(onlineDoc({ Magn: true, tfs: [60] })));
    const g = await circleGeometry(page);
    const failures = [
      { name: 'status 500', answer: { status: 500, body: 'oops' } },
      { name: 'status 404', answer: { status: 404, body: onlineDoc() } },
      { name: 'not JSON', answer: { status: 200, body: '{"KorvelOnline":tru' } },
      { name: 'JSON but no object', answer: { status: 200, body: 'null' } },
      { name: 'connection dropped', answer: { drop: true } },
    ];
    for (const f of failures) {
      await serve(JSON.parse(onlineDoc({ tfs: [60] })));
      assert.equal(await text('KorvelState'), '', f.name);
      await answerWith(f.answer);
      assert.equal(await text('KorvelState'), textNoLink, f.name);
      assert.ok(await lineNear(page, g, 60, 0.5), `${f.name}: the drawing stays`);
    }
    assert.equal(await text('Magn'), '', 'the last good document had no M');
  });

  test('an overdue poll shows the no-link text after 5 s and stays open; its late answer counts', async () => {
    const { g, held, sentAt } = await holdOnePollAfterALine();

    await runClockTo(sentAt + 4999);
    assert.equal(await text('KorvelState'), '', 'not yet overdue');
    await runClockTo(sentAt + 5000);
    assert.equal(await text('KorvelState'), textNoLink, 'overdue after 5 s');
    assert.ok(await lineNear(page, g, 60, 0.5), 'the drawing stays');
    await runClockTo(sentAt + 19000);
    const log = await pageLog();
    assert.equal(log.polls.at(-1).sentAt, sentAt, 'no other poll while it is open');
    assert.equal(log.polls.at(-1).end, null, 'still open after 19 s');
    assert.equal(held.length, 1);

    // The late answer turns the source offline, marks M and draws a line at 200.
    held[0].release({ status: 200, body: onlineDoc({ KorvelOnline: false, Magn: true, tfs: [200] }) });
    await eventually(async () => assert.equal((await pageLog()).polls.at(-1).end, 'load'));
    assert.equal(await text('KorvelState'), textOffline);
    assert.equal(await text('Magn'), 'M');
    assert.ok(await lineNear(page, g, 200, 0.5), 'the late answer is drawn');
    assert.ok(!(await lineNear(page, g, 60, 0.5)), 'in place of the line at 60');

    const answeredAt = (await pageLog()).polls.at(-1).endedAt;
    await runClockTo(answeredAt + 1999);
    assert.equal((await pageLog()).polls.length, log.polls.length, 'no poll before 2 s');
    await runClockTo(answeredAt + 2000);
    const next = (await pageLog()).polls;
    assert.equal(next.length, log.polls.length + 1);
    assert.equal(next.at(-1).sentAt, answeredAt + 2000, 'the next poll 2 s after the late answer');
    await eventually(() => assert.equal(held.length, 2));
    held[1].release({ status: 200, body: onlineDoc() });
    await expectText('KorvelState', '');
  });

  test('a poll unanswered for 20 s is aborted, the next one goes 2 s later and is answered', async () => {
    const { g, held, sentAt } = await holdOnePollAfterALine();

    await runClockTo(sentAt + 19999);
    assert.equal((await pageLog()).polls.at(-1).end, null, 'open until 20 s');
    assert.equal(await text('KorvelState'), textNoLink);
    await runClockTo(sentAt + 20000);
    await eventually(async () => {
      const last = (await pageLog()).polls.at(-1);
      assert.deepEqual([last.sentAt, last.end, last.endedAt], [sentAt, 'abort', sentAt + 20000]);
    });
    assert.equal(await text('KorvelState'), textNoLink);
    assert.ok(await lineNear(page, g, 60, 0.5), 'the drawing stays');

    await runClockTo(sentAt + 21999);
    assert.equal((await pageLog()).polls.at(-1).sentAt, sentAt, 'no poll before 2 s');
    await runClockTo(sentAt + 22000);
    assert.equal((await pageLog()).polls.at(-1).sentAt, sentAt + 22000, 'the next poll 2 s after the abort');
    await eventually(() => assert.equal(held.length, 2), 8000, 50);
    // An answer for the aborted poll, should one come, changes nothing.
    held[0].release({ status: 200, body: onlineDoc({ KorvelOnline: false, Magn: true, tfs: [200] }) });
    held[1].release({ status: 200, body: onlineDoc({ tfs: [90] }) });
    await eventually(async () => assert.equal((await pageLog()).polls.at(-1).end, 'load'));
    assert.equal(await text('KorvelState'), '');
    assert.equal(await text('Magn'), '');
    assert.ok(await lineNear(page, g, 90, 0.5), 'the next answer is drawn');
    assert.ok(!(await lineNear(page, g, 200, 0.5)), 'the aborted poll\'s answer is not');
  });

  // How long the polls before took to be answered, in ms, and when the no-link text then
  // shows for a poll left unanswered: 1.5 times the median of the last five answer times,
  // at least 5 s and at most 15 s.
  const overdueCases = [
    { name: 'before any answer', answers: [], overdueMs: 5000 },
    { name: 'after fast answers', answers: [50, 50, 50], overdueMs: 5000 },
    { name: 'after answers of 4 s', answers: [4000, 4000], overdueMs: 6000 },
    { name: 'after an answer of 8 s', answers: [8000], overdueMs: 12000 },
    { name: 'after mostly slow answers', answers: [8000, 50, 8000], overdueMs: 12000 },
    { name: 'after answers of 12 s', answers: [12000, 12000, 12000], overdueMs: 15000 },
    { name: 'after one slow answer among fast ones', answers: [50, 50, 50, 50, 8000], overdueMs: 5000 },
    { name: 'after slow answers older than the last five', answers: [8000, 8000, 8000, 50, 50, 50], overdueMs: 5000 },
  ];
  for (const c of overdueCases) {
    test(`the no-link text for an unanswered poll ${c.name} after ${c.overdueMs / 1000} s`, async () => {
      const held = holdPolls();
      await openCircle({ initScript: recordPollsAndTexts, paused: true });
      const lastAt = await answerHeldPolls(held, c.answers);
      const i = c.answers.length;
      if (i > 0) await runClockTo(lastAt + 2000);
      await eventually(() => assert.equal(held.length, i + 1), 8000, 50);
      const { sentAt } = (await pageLog()).polls[i];
      await runClockTo(sentAt + 16000);
      const shown = (await pageLog()).texts.find((t) => t.at >= sentAt && t.state === textNoLink);
      assert.equal(shown?.at - sentAt, c.overdueMs);
      held[i].release({ status: 200, body: onlineDoc() });
    });
  }

  // When the data drawn turns stale, on the wall clock: the overdue time after the 2-s gap that
  // follows the last answer, or after the page was loaded when no answer came yet. The wall
  // clock jumps to just before that time and to it, with the page's timers held, and the page
  // is shown again after each jump; or, with `run`, the clock runs on to those times and the
  // timers with it. `nextPollAtMs`: the next poll is sent that long after the last answer, its
  // timer firing then (late when past the 2 s), and left open.
  const staleCases = [
    { name: 'before any answer, from the page\'s load', answers: [], staleMs: 5000 },
    { name: 'after a fast answer, the next poll not sent yet', answers: [50], staleMs: 7000 },
    { name: 'after a fast answer, the next poll open', answers: [50], nextPollAtMs: 2000, staleMs: 7000 },
    { name: 'after an answer of 8 s', answers: [8000], staleMs: 14000 },
    { name: 'after answers of 12 s', answers: [12000, 12000, 12000], staleMs: 17000 },
    // Not the poll's own 5 s from its late start, which would end at 11 s.
    { name: 'after a fast answer, the next poll sent 4 s late', answers: [50], nextPollAtMs: 6000, run: true, staleMs: 7000 },
  ];
  for (const c of staleCases) {
    test(`stale data ${c.name}: the no-link text at ${c.staleMs} ms and not at ${c.staleMs - 1}`, async () => {
      const held = holdPolls();
      await openCircle({ initScript: recordPollsAndTexts, paused: true });
      const from = await answerHeldPolls(held, c.answers);
      if (c.nextPollAtMs) {
        await page.clock.pauseAt(from + c.nextPollAtMs);
        await eventually(() => assert.equal(held.length, c.answers.length + 1), 8000, 50);
      }
      const polls = (await pageLog()).polls.length;
      const before = c.answers.length ? '' : textOffline;
      for (const [ms, shown] of [[c.staleMs - 1, before], [c.staleMs, textNoLink]]) {
        if (c.run) {
          await runClockTo(from + ms);
        } else {
          await page.clock.setSystemTime(from + ms);
          await wakeUp.shown();
        }
        assert.equal(await text('KorvelState'), shown, `${ms} ms on`);
      }
      assert.equal((await pageLog()).polls.length, polls, 'no poll was sent meanwhile');
      releaseHeld(held, { status: 200, body: onlineDoc() });
    });
  }

  // The page's timers are held up for 60 s while the server leaves every poll unanswered, after
  // an answer that drew a line at 60: the no-link text stands as soon as the script runs again,
  // not a poll's overdue time later, over the old drawing; a fresh answer clears it.
  // `timers`: "held" jumps the wall clock without running them; "late" runs the ones due then,
  // once each, at the end of the 60 s.
  const heldUpCases = [
    { name: 'the page shown again', timers: 'held', wake: () => wakeUp.shown(), newPoll: false },
    { name: 'the page back from the history', timers: 'held', wake: () => wakeUp.restored(), newPoll: false },
    { name: 'the window resized', timers: 'held', wake: () => wakeUp.resized(), newPoll: false },
    { name: 'the held-up timer of the next poll', timers: 'held', wake: () => page.clock.runFor(2000), newPoll: true },
    { name: 'the next poll\'s timer running late', timers: 'late', newPoll: true },
    { name: 'the open poll\'s timers running late', timers: 'late', pollOpen: true, newPoll: false },
  ];
  for (const c of heldUpCases) {
    test(`timers held up for 60 s without an answer, then ${c.name}: the no-link text at once`, async () => {
      const held = holdPolls();
      await openCircle({ initScript: recordPollsAndTexts, paused: true });
      const from = await answerHeldPolls(held, [50], onlineDoc({ tfs: [60] }));
      if (c.pollOpen) {
        await runClockTo(from + 2000);
        await eventually(() => assert.equal(held.length, 2), 8000, 50);
      }
      assert.equal(await text('KorvelState'), '', 'live before the hold-up');
      const polls = (await pageLog()).polls.length;

      if (c.timers === 'held') await page.clock.setSystemTime(from + 60000);
      else await page.clock.pauseAt(from + 60000);
      await c.wake?.();
      assert.equal(await text('KorvelState'), textNoLink);
      assert.equal((await pageLog()).polls.length, polls + (c.newPoll ? 1 : 0), 'polls sent');
      assert.ok(await lineNear(page, await circleGeometry(page), 60, 0.5), 'the old drawing stays, not claimed live');

      const since = (await pageLog()).texts.length;
      const fresh = { status: 200, body: onlineDoc({ tfs: [200] }) };
      releaseHeld(held, fresh);
      await answerWith(fresh);
      const after = (await pageLog()).texts.slice(since).map((t) => t.state);
      const cleared = after.indexOf('');
      assert.ok(cleared >= 0, `cleared by the fresh answer: ${JSON.stringify(after)}`);
      assert.ok(!after.slice(cleared).includes(textNoLink), `and not shown again: ${JSON.stringify(after)}`);
      assert.equal(await text('KorvelState'), '');
      assert.ok(await lineNear(page, await circleGeometry(page), 200, 0.5), 'the fresh answer is drawn');
    });
  }

  test('one poll at a time, the next one 2 s after each answer', async () => {
    const polls = fixture.state.polls;
    fixture.setAnswer({ status: 200, body: onlineDoc(), delayMs: 700 });
    const first = polls.length;
    await openCircle({ realClock: true });
    await eventually(() => assert.ok(polls.length >= first + 3), 15000);
    const mine = polls.slice(first, first + 3);
    for (let i = 1; i < mine.length; i++) {
      assert.ok(mine[i - 1].answeredAt !== null && mine[i - 1].answeredAt <= mine[i].at,
        'a poll starts only after the previous answer');
      assert.ok(mine[i].at - mine[i - 1].answeredAt >= 1900, 'and 2 s after it');
    }
  });

  test('without XMLHttpRequest the script reports it and sends no poll', async () => {
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    const first = fixture.state.polls.length;
    await openCircle({ initScript: () => { delete window.XMLHttpRequest; } });
    await eventually(() => assert.ok(errors.some((m) => m.includes('Your browser does not support request objects'))));
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(fixture.state.polls.length, first);
  });

  test('a request object without a ready state completes through its load event', async () => {
    const oldStyleRequest = () => {
      const Real = window.XMLHttpRequest;
      window.XMLHttpRequest = function () {
        const x = new Real();
        const loads = [];
        x.addEventListener('load', () => {
          this.status = x.status;
          this.responseText = x.responseText;
          loads.forEach((f) => f());
        });
        this.open = (m, u, a) => x.open(m, u, a);
        this.send = (b) => x.send(b);
        this.addEventListener = (type, f) => { if (type === 'load') loads.push(f); };
      };
    };
    fixture.setAnswer({ status: 200, body: onlineDoc({ Magn: true }) });
    await openCircle({ initScript: oldStyleRequest });
    await expectText('Magn', 'M');
    assert.equal(await text('KorvelState'), '');
  });
});

describe('limit control and cookie', () => {
  test('+ and - step the limit within 1 to 9 and write the cookie for a year', async () => {
    await openCircle({ initScript: recordCookieWrites });
    const steps = [
      ['-', '7'], ['+', '8'], ['+', '9'], ['+', '9'],
      ['-', '8'], ['-', '7'], ['-', '6'], ['-', '5'], ['-', '4'], ['-', '3'], ['-', '2'], ['-', '1'],
      ['-', '1'], ['+', '2'],
    ];
    for (const [button, shown] of steps) {
      await (button === '+' ? plus() : minus());
      assert.equal(await text('dostV'), shown, `after ${button}`);
    }
    const writes = await page.evaluate(() => window.cookieWrites);
    assert.equal(writes.length, steps.length, 'every press writes the cookie');
    const pattern = /^dost_lim=(\d); expires=(\w{3}, \d{2} \w{3} \d{4} \d{2}:\d{2}:\d{2} GMT)$/;
    writes.forEach((w, i) => {
      const m = pattern.exec(w);
      assert.ok(m, `cookie text ${w}`);
      assert.equal(m[1], steps[i][1]);
      const days = (Date.parse(m[2]) - Date.now()) / 86400000;
      assert.ok(days > 364.9 && days <= 365.01, `expires ${m[2]} is 365 days on`);
    });
    const cookies = await browser.context.cookies(fixture.base);
    assert.equal(cookies.length, 1);
    assert.equal(cookies[0].name, 'dost_lim');
    assert.equal(cookies[0].value, '2');
    assert.equal(cookies[0].path, '/');
    await answerWith({ status: 200, body: onlineDoc() });
    assert.equal(fixture.state.polls.at(-1).cookie, 'dost_lim=2', 'polls carry the cookie');
  });

  const presets = [
    { cookies: [], shown: '8', plus: '9', minus: '7' },
    { cookies: [['dost_lim', '3']], shown: '3', plus: '4', minus: '2' },
    { cookies: [['dost_lim', '12']], shown: '12', plus: '9', minus: '9' },
    { cookies: [['dost_lim', '0']], shown: '0', plus: '1', minus: '1' },
    { cookies: [['other', 'x'], ['dost_lim', '5']], shown: '5', plus: '6', minus: '4' },
    // Not the limit cookie, or no number in it: the control starts from 8 and stays usable.
    { cookies: [['my_dost_lim', '3']], shown: '8', plus: '9', minus: '7' },
    { cookies: [['dost_lim', 'abc']], shown: '8', plus: '9', minus: '7' },
  ];
  for (const c of presets) {
    test(`cookies ${JSON.stringify(c.cookies)} show ${c.shown}`, async () => {
      for (const button of ['+', '-']) {
        await browser.context.clearCookies();
        await browser.context.addCookies(c.cookies.map(([name, value]) => ({ name, value, url: fixture.base })));
        await openCircle();
        assert.equal(await text('dostV'), c.shown);
        await (button === '+' ? plus() : minus());
        assert.equal(await text('dostV'), button === '+' ? c.plus : c.minus);
      }
    });
  }
});

describe('drawing', () => {
  test('disc, sector, scale and three toolface lines of falling length', async () => {
    await openCircle();
    await serve(JSON.parse(onlineDoc({ otkl0: 0, otklDelta: 45, tfs: [30, 120, 200] })));
    const g = await circleGeometry(page);
    assert.deepEqual([g.w, g.h], [640, 480]);

    const fills = [
      [270, 0.5, colours.disc], [90, 0.8, colours.disc], [50, 0.7, colours.disc],
      [0, 0.5, colours.sector], [-40, 0.7, colours.sector], [40, 0.95, colours.sector],
      [90, 1.025, colours.scale], [180, 1.025, colours.scale], [270, 1.025, colours.scale],
    ];
    for (const [a, f, rgb] of fills) {
      assert.ok(isColour(await colourAt(g, a, f), rgb), `colour at ${a} deg, ${f} R`);
    }
    for (const [a, f] of [[0, 1.02], [15, 1.02], [45, 1.1], [100, 1.2]]) {
      assert.ok(isEmpty(await colourAt(g, a, f)), `nothing drawn at ${a} deg, ${f} R`);
    }
    // The thin marks every 30 degrees, none at 0.
    for (let a = 30; a < 360; a += 30) {
      const px = await pixels(page, [-1, 0, 1].map((d) => {
        const p = polar(g, a, 1.015);
        return { x: p.x + d * Math.cos((a * Math.PI) / 180), y: p.y + d * Math.sin((a * Math.PI) / 180) };
      }));
      assert.ok(px.some((p) => p[3] > 0 && isColour([...p.slice(0, 3), 255], colours.scale, 12)), `mark at ${a}`);
    }

    // Newest line: full radius, width 3; older ones: 2R/3 and R/3, width 1.
    const lines = [
      { a: 30, len: 1, width: [3, 5] },
      { a: 120, len: 2 / 3, width: [1, 2] },
      { a: 200, len: 1 / 3, width: [1, 2] },
    ];
    for (const l of lines) {
      const w = await lineWidthAt(page, g, l.a, l.len / 2);
      assert.ok(w >= l.width[0] && w <= l.width[1], `line at ${l.a}: width ${w}`);
      assert.ok(await lineNear(page, g, l.a, l.len - 0.04), `line at ${l.a} reaches ${l.len} R`);
      if (l.len < 1) assert.ok(!(await lineNear(page, g, l.a, l.len + 0.08)), `line at ${l.a} ends at ${l.len} R`);
    }
    assert.ok(isColour(await colourAt(g, 30, 0.5), colours.line), 'the newest line is yellow');
    for (const a of [75, 160, 250, 330]) {
      assert.ok(!(await lineNear(page, g, a, 0.25)), `no line at ${a}`);
    }
  });

  test('the sector follows otkl0 and otklDelta, across the top and away', async () => {
    await openCircle();
    const g = await circleGeometry(page);
    const cases = [
      { otkl0: 350, otklDelta: 20, sector: [335, 345, 0, 5], disc: [325, 15, 180] },
      { otkl0: 0, otklDelta: 20, sector: [345, 0, 15], disc: [335, 25, 180] },
      { otkl0: 90, otklDelta: 10, sector: [85, 95], disc: [75, 105, 0, 270] },
      { otkl0: 90, otklDelta: 45, sector: [50, 90, 130], disc: [40, 140, 270] },
      { otkl0: 90, otklDelta: 179, sector: [0, 90, 180, 265, 275], disc: [270] },
      // From a half-width of 180 on the sector is the whole disc.
      { otkl0: 90, otklDelta: 180, sector: [0, 45, 90, 180, 269, 270, 271, 315], disc: [] },
      { otkl0: 90, otklDelta: 200, sector: [0, 90, 180, 250, 270, 290], disc: [] },
      { otkl0: 300, otklDelta: 360, sector: [0, 90, 120, 180, 270, 300], disc: [] },
      { otkl0: 90, otklDelta: 0, sector: [], disc: [0, 90, 180, 270] },
    ];
    for (const c of cases) {
      await serve(JSON.parse(onlineDoc(c)));
      for (const a of c.sector) assert.ok(isColour(await colourAt(g, a, 0.6), colours.sector), `${JSON.stringify(c)}: sector at ${a}`);
      for (const a of c.disc) assert.ok(isColour(await colourAt(g, a, 0.6), colours.disc), `${JSON.stringify(c)}: disc at ${a}`);
      for (const a of [45, 270]) assert.ok(isEmpty(await colourAt(g, a, 1.1)), `${JSON.stringify(c)}: nothing beyond the disc at ${a}`);
      assert.ok(isColour(await colourAt(g, 90, 1.025), colours.scale), `${JSON.stringify(c)}: the scale stays`);
    }
  });

  test('at most ten lines; an empty list clears them', async () => {
    await openCircle();
    const g = await circleGeometry(page);
    const angles = Array.from({ length: 12 }, (_, i) => 15 + 30 * i);
    await serve(JSON.parse(onlineDoc({ otklDelta: 0, tfs: angles })));
    for (let i = 0; i < 10; i++) {
      const len = 1 - i / 10;
      assert.ok(await lineNear(page, g, angles[i], len - 0.04), `line ${i} at ${angles[i]} reaches ${len}`);
      assert.ok(!(await lineNear(page, g, angles[i], len + 0.06)), `line ${i} ends at ${len}`);
    }
    for (const a of angles.slice(10)) assert.ok(!(await lineNear(page, g, a, 0.05 + 0.02)), `no 11th or 12th line at ${a}`);
    await serve(JSON.parse(onlineDoc({ otklDelta: 0, tfs: [] })));
    for (const a of angles.slice(0, 3)) assert.ok(!(await lineNear(page, g, a, 0.3)), `cleared at ${a}`);
  });

  test('a resized window moves the circle, the panel and the 0 label', async () => {
    await openCircle();
    await serve(JSON.parse(onlineDoc({ tfs: [90] })));
    // The panel's box: to the right of the square in a wide window, under its right edge in a
    // tall one, in its top right corner when there is no room beside it.
    const sizes = [
      { w: 500, h: 700, panel: (g, b) => [g.m - b.width, g.m], clear: true },
      { w: 800, h: 400, panel: (g) => [g.m, 0], clear: true },
      { w: 480, h: 500, panel: (g, b) => [g.m - b.width, 0], clear: false },
    ];
    for (const { w, h, panel, clear } of sizes) {
      await page.setViewportSize({ width: w, height: h });
      await eventually(async () => {
        const g = await circleGeometry(page);
        assert.deepEqual([g.w, g.h], [w, h]);
      });
      const g = await circleGeometry(page);
      assert.ok(isColour(await colourAt(g, 0, 0.5), colours.sector));
      assert.ok(isColour(await colourAt(g, 180, 0.8), colours.disc));
      assert.ok(isEmpty(await colourAt(g, 180, 1.08)));
      assert.ok(await lineNear(page, g, 90, 0.9));
      const zero = await page.evaluate(() => document.getElementById('Zero').getBoundingClientRect().toJSON());
      const layout = await controls(page);
      const [left, top] = panel(g, layout.panel);
      assert.ok(Math.abs(layout.panel.left - left) <= 1 && Math.abs(layout.panel.top - top) <= 1,
        `${w} x ${h}: the panel at ${JSON.stringify(layout.panel)}, not at ${left}, ${top}`);
      if (clear) assertCellsUsable(g, layout.cells, `${w} x ${h}`);
      assert.ok(Math.abs((zero.left + zero.right) / 2 - g.m / 2) <= 1, 'the 0 is centred');
      const zeroTop = Math.max(0, g.m / 2 - g.r - zero.height);
      assert.ok(Math.abs(zero.top - zeroTop) <= 1, 'the 0 stands above the circle');
    }
  });
});

describe('on a phone', () => {
  let phone;

  before(async () => {
    phone = await startBrowser({ width: 390, height: 844, phone: true });
  });

  after(async () => {
    await phone?.close();
  });

  test('laid out at the device width; + and - large, clear of the disc and tappable, upright and turned', async () => {
    const p = await phone.context.newPage();
    const offline = { status: 200, body: onlineDoc({ KorvelOnline: false }) };
    const failing = { status: 500, body: '' };
    try {
      await p.goto(`${fixture.base}/tf`);
      const orientations = [
        { w: 390, h: 844, answer: offline, state: textOffline, tap: '+', shown: '9' },
        { w: 844, h: 390, answer: failing, state: textNoLink, tap: '-', shown: '8' },
        { w: 390, h: 844, answer: failing, state: textNoLink, tap: '-', shown: '7' },
      ];
      for (const { w, h, answer, state, tap, shown } of orientations) {
        const where = `${w} x ${h}`;
        fixture.setAnswer(answer);
        await p.setViewportSize({ width: w, height: h });
        await eventually(async () => {
          const g = await circleGeometry(p);
          assert.deepEqual([g.w, g.h], [w, h], `${where}: the canvas covers the window`);
        });
        const view = await p.evaluate(() => ({
          layoutWidth: document.documentElement.clientWidth,
          scale: window.visualViewport.scale,
          canvas: document.getElementById('canvas').getBoundingClientRect().toJSON(),
        }));
        assert.equal(view.layoutWidth, w, `${where}: laid out at the device width`);
        assert.equal(view.scale, 1, `${where}: not shrunk`);
        assert.deepEqual([view.canvas.left, view.canvas.top, view.canvas.width, view.canvas.height], [0, 0, w, h],
          `${where}: a canvas pixel is a CSS pixel`);
        const g = await circleGeometry(p);
        assertCellsUsable(g, (await controls(p)).cells, where);
        // The status text wraps rather than run into the 0 above the circle.
        await eventually(async () => {
          const boxes = await p.evaluate(() => ['KorvelState', 'Zero'].map((id) => {
            const el = document.getElementById(id);
            return { text: el.textContent, ...el.getBoundingClientRect().toJSON() };
          }));
          assert.equal(boxes[0].text, state, where);
          assert.ok(boxes[0].right <= boxes[1].left, `${where}: ${JSON.stringify(boxes)}`);
        });
        await p.tap(`td.PlusMinus >> text="${tap}"`);
        assert.equal(await p.evaluate(() => document.getElementById('dostV').textContent), shown, `${where}: tap on ${tap}`);
      }
    } finally {
      await p.close();
    }
  });
});
