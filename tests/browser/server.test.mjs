// The pages of the real KorvelHTTP in the browser, with the tests' telemetry sender as the
// telemetry computer: the big-digit page at start, the circle page's limit control and the
// cookie that the server then uses, the drawing of received readings, the magnetic mark and
// the no-link text while the server hangs and once it has gone.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { eventually, startBrowser } from './lib/browser.mjs';
import { circleGeometry, colours, isColour, lineNear, lineWidthAt, pixels, polar } from './lib/canvas.mjs';
import { freePort, startKorvel, startSender, witsFrame } from './lib/korvel_process.mjs';

const textOffline = 'Корвела недоступна';
const textNoLink = 'Нет связи c KorvelHTTP';

// Three toolface readings, oldest first: marks 3, 6 and 9; the newest one magnetic. The
// sector is centred on 350 degrees with a half-width of 20.
const frames = witsFrame([
  '0722350',
  '072320',
  '2210KORVEL:3|4|x|200|',
  '2210KORVEL:6|4|x|300|',
  '2210KORVEL:9|4|x|+120|',
]);

let browser;
let server;
let sender;
let srcPort;
let page;

before(async () => {
  srcPort = await freePort();
  server = await startKorvel({ httpPort: await freePort(), srcPort });
  browser = await startBrowser();
  page = await browser.context.newPage();
});

after(async () => {
  await browser?.close();
  await sender?.stop();
  await server?.stop();
});

const text = (id) => page.evaluate((i) => document.getElementById(i).textContent, id);

async function expectText(id, expected, timeoutMs = 30000) {
  await eventually(async () => assert.equal(await text(id), expected), timeoutMs);
}

const plus = () => page.click('td.PlusMinus >> text="+"');
const minus = () => page.click('td.PlusMinus >> text="-"');

const documentSeenByPage = () =>
  page.evaluate(async () => JSON.parse(await (await fetch('toolface.json')).text()));

// The lines drawn: for each angle, whether a line reaches `len` and stops there.
async function expectLines(lines, absent) {
  await eventually(async () => {
    const g = await circleGeometry(page);
    for (const { a, len } of lines) {
      assert.ok(await lineNear(page, g, a, len - 0.04), `a line at ${a} reaching ${len} R`);
      if (len < 1) assert.ok(!(await lineNear(page, g, a, len + 0.08)), `the line at ${a} ends at ${len} R`);
    }
    for (const a of absent) assert.ok(!(await lineNear(page, g, a, 0.2)), `no line at ${a}`);
  });
}

describe('KorvelHTTP in the browser', () => {
  test('the big-digit page shows six empty blocks and the offline banner', async () => {
    await page.goto(`${server.base}/`);
    // The page reloads itself every second: read it whole in one step.
    const blocks = await eventually(() =>
      page.evaluate(() => ({
        blocks: [...document.querySelectorAll('table.linetable')].map((t) => ({
          descr: [...t.querySelectorAll('td.descr')].map((d) => d.textContent),
          value: t.querySelector('td.bigVal').textContent,
        })),
        banner: [...document.querySelectorAll('span')].filter((s) => s.textContent === 'Корвела недоступна' &&
          s.getBoundingClientRect().width > 0).length,
      })));
    assert.deepEqual(
      blocks.blocks,
      ['Зен', 'Аз', 'Откл', 'Откл', 'Откл', 'Откл'].map((c) => ({ descr: [c, '-', '--:--'], value: '-' })),
    );
    assert.equal(blocks.banner, 1);
  });

  test('below a slash after its segment the circle page finds no script and draws nothing', async () => {
    await page.goto(`${server.base}/tf/more`);
    await new Promise((r) => setTimeout(r, 500));
    const state = await page.evaluate(() => ({
      script: typeof window.on_load,
      canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
      status: document.getElementById('KorvelState').textContent,
    }));
    assert.deepEqual(state, { script: 'undefined', canvas: [100, 100], status: 'Корвела недоступна' });
  });

  test('the circle page starts with the limit 8, the offline text and the default sector', async () => {
    await page.goto(`${server.base}/tf`);
    const title = await page.evaluate(() => document.querySelector('title').textContent);
    assert.match(title, /^HTTP Server для локальной сети станции геофизики\. в\. 0\.6.*\.  Круг отклонителя$/s);
    assert.equal(await text('dostV'), '8');
    await expectText('KorvelState', textOffline);
    assert.equal(await text('Magn'), '');
    const g = await circleGeometry(page);
    await eventually(async () => {
      assert.ok(isColour((await pixels(page, [polar(g, 0, 0.6)]))[0], colours.sector));
      assert.ok(isColour((await pixels(page, [polar(g, 60, 0.6)]))[0], colours.disc));
    });
    assert.deepEqual((await documentSeenByPage()).tfs, []);
  });

  test('received readings: the M, the sector and the lines above the server\'s limit 5', async () => {
    sender = await startSender({ port: srcPort, frames });
    await expectText('Magn', 'M', 60000); // the reader's connection, then the next poll
    await expectText('KorvelState', '');
    const g = await circleGeometry(page);
    for (const [a, rgb] of [[335, colours.sector], [5, colours.sector], [20, colours.disc], [320, colours.disc]]) {
      assert.ok(isColour((await pixels(page, [polar(g, a, 0.9)]))[0], rgb), `colour at ${a}`);
    }
    await expectLines([{ a: 120, len: 1 }, { a: 300, len: 1 / 2 }], [200]);
    assert.ok((await lineWidthAt(page, g, 120, 0.5)) >= 3, 'the newest line is the thickest');
    assert.deepEqual(await documentSeenByPage(),
      { KorvelOnline: true, Magn: true, otkl0: 350, otklDelta: 20, tfs: [120, 300] });
  });

  test('- and + set the limit and the cookie, and the server lists by it', async () => {
    for (let i = 0; i < 5; i++) await minus();
    assert.equal(await text('dostV'), '3');
    const cookies = await browser.context.cookies(server.base);
    assert.deepEqual(cookies.map((c) => [c.name, c.value, c.path]), [['dost_lim', '3', '/']]);
    assert.deepEqual((await documentSeenByPage()).tfs, [120, 300, 200]);
    await expectLines([{ a: 120, len: 1 }, { a: 300, len: 2 / 3 }, { a: 200, len: 1 / 3 }], []);

    for (let i = 0; i < 7; i++) await plus();
    assert.equal(await text('dostV'), '9');
    assert.deepEqual((await documentSeenByPage()).tfs, [120]);
    await expectLines([{ a: 120, len: 1 }], [200, 300]);

    await page.reload();
    assert.equal(await text('dostV'), '9', 'the page reads the limit back from the cookie');
  });

  test('while the server hangs the page shows the no-link text; once it runs on the page follows it again', async () => {
    // Where the previous test left the page: the limit 9, the newest reading alone.
    assert.equal(await text('dostV'), '9');
    await expectText('KorvelState', '');
    await expectLines([{ a: 120, len: 1 }], [200, 300]);
    server.child.kill('SIGSTOP');
    try {
      // A stopped process answers nothing, but the system still takes its connections. The
      // text comes 5 to 15 s after a poll is overdue; the bound leaves a loaded machine room.
      await expectText('KorvelState', textNoLink, 60000);
      assert.equal(await text('Magn'), 'M', 'the last state stays');
      await expectLines([{ a: 120, len: 1 }], [200, 300]);
      // A lower limit while the server hangs: its list comes with the first answer after.
      for (let i = 0; i < 4; i++) await minus();
      assert.equal(await text('dostV'), '5');
    } finally {
      server.child.kill('SIGCONT');
    }
    await expectText('KorvelState', '', 60000);
    assert.equal(await text('Magn'), 'M');
    await expectLines([{ a: 120, len: 1 }, { a: 300, len: 1 / 2 }], [200]);
  });

  test('once the server has gone the page shows the no-link text', async () => {
    await server.kill();
    await expectText('KorvelState', textNoLink, 60000);
    assert.equal(await text('Magn'), 'M', 'the last state stays');
  });
});
