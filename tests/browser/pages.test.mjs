// The parameter table and the information page of the real KorvelHTTP on phones from 320 px
// wide, upright and turned, and on a desktop: laid out at the device width, text large enough
// to read, nothing wider than the window (a long value breaks inside its cell, and a table too
// wide still scrolls sideways inside its own area only), and links large and apart enough to
// tap. KORVEL_SCREENSHOTS names a folder that then gets a screenshot of every page and view.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { eventually, startBrowser } from './lib/browser.mjs';
import { freePort, startKorvel, startSender, witsFrame } from './lib/korvel_process.mjs';

// A full table of 20 rows: a number far too long for a phone's width, a text without spaces
// too long even for a desktop's, one empty value and short values of the other codes.
const longValue = '1234567890123456789012345';
const longText = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQR';
const shortValues = [10, 11, 12, 13, 14, 15, 16, 23, 24, 26, 27, 32, 36, 37, 38]
  .map((code, i) => `2210KORVEL:9|${code}|x|${(3.25 * i).toFixed(2)}|`);
const frames = witsFrame([
  '2210KORVEL:9|5|x|12.5|',
  '2210KORVEL:8|6|x|187.3|',
  '2210KORVEL:9|4|x|+120|',
  `2210KORVEL:7|29|x|${longValue}|`,
  ...shortValues,
  `2210KORVEL:9|7|x|${longText}|`,
  '2210KORVEL:9|0|x||',
]);
const tableRows = 20;

const views = [
  { name: 'small-portrait', width: 320, height: 568, phone: true },
  { name: 'android-portrait', width: 360, height: 740, phone: true },
  { name: 'small-landscape', width: 568, height: 320, phone: true },
  { name: 'portrait', width: 390, height: 844, phone: true },
  { name: 'landscape', width: 844, height: 390, phone: true },
  { name: 'desktop', width: 1280, height: 800, phone: false },
];

let parent;
let server;
let sender;

before(async () => {
  // The configuration file's path, shown on the information page, with a long folder name
  // that offers a line no place to break.
  parent = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-pages-'));
  const deep = path.join(parent, 'TelemetryStationFolder'.repeat(3));
  fs.mkdirSync(deep);
  const srcPort = await freePort();
  server = await startKorvel({ httpPort: await freePort(), srcPort, parent: deep });
  sender = await startSender({ port: srcPort, frames });
});

after(async () => {
  await sender?.stop();
  await server?.stop();
  if (parent) fs.rmSync(parent, { recursive: true, force: true });
});

// Everything about a page's layout in one step (the table page reloads itself every 2 s):
// the layout width and scale, the font size of every element with text of its own, the
// elements that reach past the window (the table's scroll area and what is inside it apart),
// the table's cells with their boxes and the number of lines their text takes, and the links
// with their boxes and whether each is the element hit at its own centre.
function measure(page) {
  return eventually(() =>
    page.evaluate(() => {
      const doc = document.documentElement;
      const scroller = document.querySelector('table')?.closest('span') ?? null;
      const ownText = (el) => [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== '');
      const all = [...document.body.querySelectorAll('*')];
      const box = (el) => el.getBoundingClientRect().toJSON();
      return {
        layoutWidth: doc.clientWidth,
        pageWidth: doc.scrollWidth,
        scale: window.visualViewport.scale,
        fonts: all.filter(ownText).map((el) => ({ tag: el.tagName, text: el.textContent.trim().slice(0, 30),
          size: parseFloat(getComputedStyle(el).fontSize) })),
        wide: all.filter((el) => !(scroller && scroller.contains(el) && el !== scroller))
          .filter((el) => box(el).right > window.innerWidth + 0.5 || box(el).left < -0.5)
          .map((el) => ({ tag: el.tagName, text: el.textContent.trim().slice(0, 30), ...box(el) })),
        scroller: scroller && {
          overflowX: getComputedStyle(scroller).overflowX,
          clientWidth: scroller.clientWidth,
          scrollWidth: scroller.scrollWidth,
          ...box(scroller),
        },
        cells: [...document.querySelectorAll('td, th')].map((el) => {
          const text = document.createRange();
          text.selectNodeContents(el);
          const lines = new Set([...text.getClientRects()].map((r) => Math.round(r.top))).size;
          return { tag: el.tagName, text: el.textContent, clientWidth: el.clientWidth, scrollWidth: el.scrollWidth,
            height: el.clientHeight, left: box(el).left, right: box(el).right, lines };
        }),
        // Each link scrolled into view; its top and bottom also in page coordinates. A link that
        // wraps is hit at the centre of each of its lines (the centre of its whole box may lie
        // beyond the end of a short last line).
        links: [...document.querySelectorAll('a')].filter((a) => a.textContent.trim() !== '').map((a) => {
          a.scrollIntoView({ block: 'center', inline: 'nearest' });
          const b = box(a);
          const hit = [...a.getClientRects()].every((r) => {
            const el = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            return el === a || a.contains(el);
          });
          return { href: a.getAttribute('href'), text: a.textContent, ...b, pageTop: b.top + window.scrollY,
            pageBottom: b.bottom + window.scrollY, hit };
        }),
      };
    }));
}

function assertReadable(m, where) {
  assert.ok(m.fonts.length > 0, where);
  for (const f of m.fonts) assert.ok(f.size >= 12, `${where}: ${JSON.stringify(f)} reads at 12 px or more`);
}

function assertFitsTheWindow(m, v, where) {
  assert.equal(m.layoutWidth, v.width, `${where}: laid out at the window's width`);
  assert.equal(m.scale, 1, `${where}: not shrunk`);
  assert.ok(m.pageWidth <= v.width, `${where}: the page is ${m.pageWidth} px wide`);
  assert.deepEqual(m.wide, [], `${where}: nothing reaches past the window`);
}

describe('the pages on a phone and on a desktop', () => {
  for (const v of views) {
    describe(`${v.name} ${v.width} x ${v.height}`, () => {
      let browser;
      let page;

      before(async () => {
        browser = await startBrowser(v);
        page = await browser.context.newPage();
      });

      after(async () => {
        await browser?.close();
      });

      async function open(route) {
        await page.goto(`${server.base}/${route}`);
        if (process.env.KORVEL_SCREENSHOTS) {
          const file = path.join(process.env.KORVEL_SCREENSHOTS, `${route.replace(/\W/g, '_')}-${v.name}.png`);
          await page.screenshot({ path: file, fullPage: true });
        }
      }

      test('the parameter table: readable, in the window, a long value whole in its cell', async () => {
        await open(`priem?s=${tableRows}`);
        const m = await eventually(async () => {
          const got = await measure(page);
          assert.equal(got.cells.filter((c) => c.tag === 'TD').length, 4 * tableRows, 'all rows are listed');
          assert.ok(got.cells.some((c) => c.text === longValue), 'the long value is listed');
          return got;
        }, 30000);
        const where = `/priem ${v.name}`;
        assertReadable(m, where);
        assertFitsTheWindow(m, v, where);
        assert.ok(m.scroller.left >= 0 && m.scroller.right <= v.width + 0.5, `${where}: the table area is in the window`);
        assert.ok(['auto', 'scroll'].includes(m.scroller.overflowX), `${where}: the table area scrolls sideways`);
        const rightmost = Math.max(...m.cells.map((c) => c.right));
        for (const c of m.cells) {
          const cell = `${where}: cell ${JSON.stringify(c)} (rightmost edge ${rightmost} px)`;
          assert.ok(c.scrollWidth <= c.clientWidth, `${cell} shows all its text`);
          assert.ok(c.left >= -0.5 && c.right <= v.width + 0.5, `${cell} is in the window`);
        }
        // The page reloads every 2 s and a reload scrolls the area back: a long value breaks
        // inside its cell, so that the whole table fits and needs no scrolling.
        assert.equal(m.scroller.scrollWidth, m.scroller.clientWidth, `${where}: the table fits`);
        const lines = (text) => m.cells.find((c) => c.text === text).lines;
        assert.ok(lines(longText) > 1, `${where}: the long text breaks`);
        if (v.phone) assert.ok(lines(longValue) > 1, `${where}: the long value breaks`);
        // Headings, times, names, marks and short values keep to one line each.
        for (const c of m.cells.filter((c) => c.text !== longText && c.text !== longValue))
          assert.equal(c.lines, 1, `${where}: cell ${JSON.stringify(c)} on one line`);
        if (!v.phone) assert.ok(m.fonts.filter((f) => ['TD', 'TH'].includes(f.tag)).every((f) => f.size === 36), `${where}: the cells in 36 px`);
        // Scrolled to its end the table area shows the last column whole, in the window.
        const end = await eventually(() => page.evaluate(() => {
          const scroller = document.querySelector('table').closest('span');
          scroller.scrollLeft = scroller.scrollWidth;
          return [...document.querySelectorAll('th')].at(-1).getBoundingClientRect().toJSON();
        }));
        assert.ok(end.left >= 0 && end.right <= v.width + 0.5, `${where}: the last heading ${JSON.stringify(end)} can be scrolled to`);
      });

      test('the information page: readable, in the window, links large and apart enough to tap', async () => {
        await open('info');
        const m = await measure(page);
        const where = `/info ${v.name}`;
        assertReadable(m, where);
        assertFitsTheWindow(m, v, where);
        assert.deepEqual(m.links.map((l) => l.href), ['/tf', '/', '/priem', '/priem?s=20', '/stop'], where);
        for (const l of m.links) {
          const what = `${where}: the link ${JSON.stringify(l)}`;
          assert.ok(l.width >= 44 && l.height >= 16, `${what} is large enough`);
          assert.ok(l.left >= 0 && l.top >= 0 && l.right <= v.width + 0.5 && l.bottom <= v.height + 0.5,
            `${what} is in the window`);
          assert.ok(l.hit, `${what} is not covered`);
        }
        for (let i = 1; i < m.links.length; i++) {
          const gap = m.links[i].pageTop - m.links[i - 1].pageBottom;
          assert.ok(gap >= 8, `${where}: ${gap} px between the links to ${m.links[i - 1].href} and ${m.links[i].href}`);
        }
        if (v.phone) {
          await page.tap('a[href="/priem?s=20"]');
          await page.waitForURL(`${server.base}/priem?s=20`);
        }
      });
    });
  }
});
