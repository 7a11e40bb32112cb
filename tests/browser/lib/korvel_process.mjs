// The real KorvelHTTP executable and the tests' telemetry sender as child processes: each
// runs in a temporary folder of its own, on free loopback ports, and is killed at the end.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = process.env.KORVEL_ROOT || path.resolve(here, '../../..');
export const buildDir = process.env.KORVEL_BUILD_DIR || path.join(repoRoot, 'build/linux');
export const serverBinary = process.env.KORVEL_BINARY || path.join(buildDir, 'KorvelHTTP');
export const senderBinary =
  process.env.KORVEL_SENDER || path.join(buildDir, 'tests/support/korvel_telemetry_sender');

// A port on 127.0.0.1 that nothing listens on at this moment.
export function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// One GET on 127.0.0.1: { status, headers, body } or null when nothing answers.
export function httpGet(port, pathName, headers = {}) {
  return new Promise((resolve) => {
    const req = http.get({ host: '127.0.0.1', port, path: pathName, headers, timeout: 10000 }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () =>
        resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks).toString('utf8') }));
      res.on('error', () => resolve(null));
    });
    req.on('timeout', () => req.destroy());
    req.on('error', () => resolve(null));
  });
}

function startChild(binary, args, cwd, name) {
  if (!fs.existsSync(binary)) throw new Error(`${name}: ${binary} is not there; build it first`);
  const child = spawn(binary, args, { cwd, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (d) => { output += d; });
  child.stderr.on('data', (d) => { output += d; });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return {
    child,
    exited,
    output: () => output,
    async kill() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
      await exited;
    },
  };
}

// KorvelHTTP in a fresh folder (made in `parent`, the system's temporary folder by default)
// with a configuration file naming its port and the telemetry computer's; resolves once it
// answers HTTP.
export async function startKorvel({ httpPort, srcPort, parent = os.tmpdir() }) {
  const dir = fs.mkdtempSync(path.join(parent, 'korvel-run-'));
  fs.writeFileSync(
    path.join(dir, 'KorvelHTTP.config.xml'),
    '<?xml version="1.0" encoding="UTF-8"?>\r\n' +
      `<KorvelHTTP HTTP_port="${httpPort}" KorvelHost="127.0.0.1" KorvelPort="${srcPort}"/>\r\n`,
  );
  const proc = startChild(serverBinary, ['--NoHideConsole'], dir, 'KorvelHTTP');
  const end = Date.now() + 60000; // a start on a loaded machine
  for (;;) {
    if (proc.child.exitCode !== null) {
      throw new Error(`KorvelHTTP ended at start with ${proc.child.exitCode}: ${proc.output()}`);
    }
    const r = await httpGet(httpPort, '/toolface.json');
    if (r && r.status === 200) break;
    if (Date.now() > end) {
      await proc.kill();
      throw new Error(`KorvelHTTP does not answer on ${httpPort}: ${proc.output()}`);
    }
    await sleep(100);
  }
  return {
    ...proc,
    base: `http://127.0.0.1:${httpPort}`,
    async stop() {
      await proc.kill();
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

// The telemetry sender on `port`, sending `frames` (text with CR LF line ends) once to each
// client and then keeping the connection open and silent.
export async function startSender({ port, frames }) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-sender-'));
  const framesFile = path.join(dir, 'frames.wits');
  fs.writeFileSync(framesFile, frames);
  const proc = startChild(senderBinary, ['--port', String(port), '--frames-file', framesFile], dir, 'sender');
  const end = Date.now() + 30000;
  while (!/listening \S+ \d+/.test(proc.output())) {
    if (proc.child.exitCode !== null || Date.now() > end) {
      await proc.kill();
      throw new Error(`the telemetry sender did not start: ${proc.output()}`);
    }
    await sleep(50);
  }
  return {
    ...proc,
    async stop() {
      await proc.kill();
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

// WITS level 0 frame text of the given lines.
export function witsFrame(lines) {
  return ['&&', ...lines, '!!', ''].join('\r\n');
}
