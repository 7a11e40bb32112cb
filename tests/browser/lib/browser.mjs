// Headless Chromium from the system's package, driven by playwright-core, each run with a
// fresh profile folder that is removed afterwards.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const chromiumPath = process.env.KORVEL_CHROMIUM || '/usr/bin/chromium';

const chromiumArgs = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-quic',
  '--no-first-run',
  '--disable-component-update',
  '--disable-sync',
];

// Starts the browser; `close()` of the result ends it and removes its profile. A `phone`
// browser lays pages out as a phone's does (by their viewport setting, 980 px wide without
// one), with a touch screen and three device pixels to the CSS pixel.
export async function startBrowser({ width = 640, height = 480, phone = false } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args: chromiumArgs,
    viewport: { width, height },
    ...(phone ? { isMobile: true, hasTouch: true, deviceScaleFactor: 3 } : {}),
    timeout: 60000,
  });
  // Far beyond an idle machine's times, for a loaded one (a shared runner, sanitizer builds
  // beside); a wait that is met returns at once.
  context.setDefaultTimeout(30000);
  return {
    context,
    async close() {
      await context.close().catch(() => {});
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Retries `check` until it returns without throwing or `timeoutMs` has passed; the last
// failure is raised then. The default bound is meant for a loaded machine.
export async function eventually(check, timeoutMs = 30000, stepMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    try {
      return await check();
    } catch (e) {
      if (Date.now() >= end) throw e;
    }
    await new Promise((r) => setTimeout(r, stepMs));
  }
}
