// The circle page of the real KorvelHTTP, fed by the tests' telemetry sender, behind a relay
// that delays every packet as a slow link would. Over a link whose round trip exceeds half
// the server's 5-s idle time-out, the connection kept from one poll is closed before the next
// poll comes, and each poll then needs a new connection, whose request reaches the server one
// and a half round trips after the browser connected.
import assert from 'node:assert/strict';
import { after, afterEach, before, describe, test } from 'node:test';

import { eventually, startBrowser } from './lib/browser.mjs';
import { startDelayRelay } from './lib/delay_relay.mjs';
import { freePort, startKorvel, startSender, witsFrame } from './lib/korvel_process.mjs';

const textNoLink = 'Нет связи c KorvelHTTP';

const frames = witsFrame(['0722350', '072320', '2210KORVEL:9|4|x|+120|']);

let browser;
let server;
let sender;
let relay;
let page;

before(async () => {
  const srcPort = await freePort();
  server = await startKorvel({ httpPort: await freePort(), srcPort });
  sender = await startSender({ port: srcPort, frames });
  browser = await startBrowser();
});

after(async () => {
  await browser?.close();
  await sender?.stop();
  await server?.stop();
});

afterEach(async () => {
  await page?.close();
  await relay?.close();
});

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Records in the page, at its clock, every answer of status 200 to the script's requests
// (window.answers), every drawing of the circle (window.draws) and every change of the
// status text (window.stateLog).
function recordAnswersAndDraws() {
  window.answers = [];
  window.draws = [];
  window.stateLog = [];
  const send = XMLHttpRequest.prototype.send;
  XMLHttpRequest.prototype.send = function (body) {
    this.addEventListener('load', () => {
      if (this.status === 200) window.answers.push(Date.now());
    });
    return send.call(this, body);
  };
  const clear = CanvasRenderingContext2D.prototype.clearRect;
  CanvasRenderingContext2D.prototype.clearRect = function (...args) {
    window.draws.push(Date.now());
    return clear.apply(this, args);
  };
  document.addEventListener('DOMContentLoaded', () => {
    const state = document.getElementById('KorvelState');
    new MutationObserver(() => window.stateLog.push({ at: Date.now(), text: state.textContent }))
      .observe(state, { childList: true, characterData: true, subtree: true });
  });
}

const pageState = () =>
  page.evaluate(() => ({
    now: Date.now(),
    answers: window.answers.slice(),
    draws: window.draws.length,
    text: document.getElementById('KorvelState').textContent,
  }));

async function openThroughRelay(rttMs) {
  relay = await startDelayRelay({ targetPort: Number(new URL(server.base).port), rttMs });
  page = await browser.context.newPage();
  await page.addInitScript(recordAnswersAndDraws);
  await page.goto(`${relay.base}/tf`, { timeout: 60000 });
}

describe('the circle page behind a slow link', () => {
  test('at a round trip of 3.3 s it keeps drawing answers and shows the no-link text at most a quarter of the time', async () => {
    await openThroughRelay(3300);
    const windowMs = 45000;
    const start = await pageState();
    const end = start.now + windowMs;
    let samples = 0;
    let noLink = 0;
    for (;;) {
      const s = await pageState();
      if (s.now >= end) break;
      samples += 1;
      if (s.text === textNoLink) noLink += 1;
      await sleep(250);
    }
    const last = await pageState();
    const answers = last.answers.filter((t) => t > start.now);
    const firstHalf = answers.filter((t) => t < start.now + windowMs / 2).length;
    const fraction = noLink / samples;
    const figures = `${answers.length} answers (${firstHalf} in the first half), ` +
      `${last.draws - start.draws} draws, the no-link text in ${noLink} of ${samples} samples (${fraction.toFixed(2)})`;
    const texts = (await page.evaluate(() => window.stateLog)).map((e) => [e.at - start.now, e.text]);
    console.log(`round trip 3.3 s, ${windowMs / 1000} s: ${figures}; answers at ${JSON.stringify(last.answers.map((t) => t - start.now))}, status texts ${JSON.stringify(texts)}`);
    assert.ok(answers.length >= 3, `answers keep coming: ${figures}`);
    assert.ok(firstHalf >= 1 && answers.length - firstHalf >= 1, `in both halves of the time: ${figures}`);
    assert.ok(last.draws - start.draws >= answers.length, `each answer drawn: ${figures}`);
    assert.ok(fraction <= 0.25, `the no-link text at most a quarter of the time: ${figures}`);
  });

  // On an idle machine the page is live again well within 30 s (a poll given up after 20 s,
  // a new connection's one and a half round trips, the answer's half); the test reports the
  // time and leaves a loaded machine twice that.
  test('at a round trip of 2.7 s it is live again after the server was stopped for 8 s', async () => {
    await openThroughRelay(2700);
    await eventually(async () => {
      const s = await pageState();
      assert.ok(s.answers.length >= 1 && s.text === '', JSON.stringify(s));
    }, 60000, 250);
    server.child.kill('SIGSTOP');
    try {
      await sleep(8000);
    } finally {
      server.child.kill('SIGCONT');
    }
    const continued = (await pageState()).now;
    const live = await eventually(async () => {
      const s = await pageState();
      assert.ok(s.answers.some((t) => t > continued) && s.text === '', JSON.stringify(s));
      return s;
    }, 60000, 250);
    const back = live.answers.find((t) => t > continued) - continued;
    const log = (await page.evaluate(() => window.stateLog)).map((e) => [e.at - continued, e.text]);
    console.log(`round trip 2.7 s: the first answer ${back} ms after the server ran on; status texts since then ${JSON.stringify(log)}`);
  });
});
