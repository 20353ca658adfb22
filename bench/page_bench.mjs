// The page's three figures, each measured as the DOS emulator page it is set against was
// (headless chromium, the page from 127.0.0.1, a fresh profile a run):
//   weight  every file the page loads, raw and gzip -9
//   start   navigation to the first frame drawn (the page's performance mark), median of 10
//   cpu     the tab idling on the menu for 30 s with the music playing, from chromium's
//           process times, against the native window (Xvfb, the music synthesized to SDL's
//           dummy audio device) measured at the same time
// Also the main thread's time in each of the program's wake-ups (a frame's work, the
// Asyncify rewind and unwind included).
// And a long run, not part of the default set: ten minutes of the menu with the music,
// counting the AudioWorklet's underruns.
//   node bench/page_bench.mjs PAGE_DIR KOVAPPLY_BINARY NODE_MODULES_PARENT [weight|start|cpu|soak]...
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [pageDir, kovapply, modules, ...which] = process.argv.slice(2);
const puppeteer = createRequire(path.join(path.resolve(modules), 'package.json'))('puppeteer-core');
const wanted = which.length ? which : ['weight', 'start', 'cpu'];
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The server names every file it serves: the page's weight is what it hands out (the
// AudioWorklet's script is fetched where the DevTools protocol does not see it).
const served = new Set();
function serve() {
  const server = spawn('python3', [path.join(here, '../web/serve.py'), pageDir, '0', '--log'],
                       { stdio: ['ignore', 'pipe', 'pipe'] });
  server.stderr.on('data', (data) => {
    for (const line of data.toString().split('\n')) if (line.startsWith('200 ')) served.add(line.slice(4).split('?')[0]);
  });
  return { server, url: new Promise((resolve) => server.stdout.once('data', (d) => resolve(d.toString().trim()))) };
}

async function launch(extra = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kovapply-bench-'));
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', ...extra];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                           headless: true, userDataDir: profile, args });
  return { browser, close: async () => { await browser.close(); fs.rmSync(profile, { recursive: true, force: true }); } };
}

async function weight(url) {
  const { browser, close } = await launch();
  const page = await browser.newPage();
  served.clear();
  await page.goto(url);
  await page.waitForFunction(() => window.kovapply && window.kovapply.firstFrameMs !== null);
  await pause(500);
  await page.mouse.click(200, 200);  // the AudioWorklet's script is loaded on the first click
  await pause(1000);
  await close();
  const files = new Set(served);
  let raw = 0, packed = 0;
  for (const file of [...files].sort()) {
    const bytes = fs.readFileSync(path.join(pageDir, file === '/' ? 'index.html' : file));
    const gz = zlib.gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    packed += gz;
    console.log(`  ${file.padEnd(20)} ${String(bytes.length).padStart(8)} bytes  ${String(gz).padStart(7)} gzip -9`);
  }
  console.log(`weight: ${files.size} files, ${(raw / 1024).toFixed(1)} KB raw, ${(packed / 1024).toFixed(1)} KB gzip -9`);
}

async function start(url) {
  const times = [];
  for (let i = 0; i < 10; i++) {
    const { browser, close } = await launch();
    const page = await browser.newPage();
    await page.goto(url);
    times.push(await page.waitForFunction(() => window.kovapply && window.kovapply.firstFrameMs).then((h) => h.jsonValue()));
    await close();
  }
  console.log(`start: first frame ${median(times).toFixed(1)} ms median of 10 (${times.map((t) => t.toFixed(0)).join(', ')})`);
}

// utime + stime (clock ticks) of pid and all its descendants.
function treeTicks(root) {
  const parents = new Map(), ticks = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    } catch (error) { /* gone */ }
  }
  let total = 0;
  for (const [pid, value] of ticks) {
    for (let p = pid; p; p = parents.get(p)) {
      if (p === root) { total += value; break; }
    }
  }
  return total;
}

async function cpu(url) {
  const seconds = 30;
  const ticksPerSecond = 100;  // getconf CLK_TCK on Linux
  const { browser, close } = await launch(['--autoplay-policy=no-user-gesture-required']);
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    // The main thread's time in each timer callback: the program's wake-ups.
    window.wakeTimes = [];
    const original = window.setTimeout;
    window.setTimeout = (fn, ms, ...rest) => original(() => {
      const t = performance.now();
      fn(...rest);
      window.wakeTimes.push(performance.now() - t);
    }, ms);
  });
  await page.goto(url);
  await page.waitForFunction(() => window.kovapply && window.kovapply.state === 'waiting');
  await page.mouse.click(200, 200);
  const window_ = spawn('xvfb-run', ['-a', '-s', '-screen 0 1280x1024x24', kovapply, '--window'],
                        { env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, stdio: 'ignore', detached: true });
  await pause(5000);  // both past the start sequence, on the menu with the music
  const nativePid = await findPid(window_.pid, path.basename(kovapply));
  const browserPid = browser.process().pid;
  const sample = () => ({ page: treeTicks(browserPid), native: treeTicks(nativePid), display: treeTicks(window_.pid),
                          at: process.hrtime.bigint() });
  const before = sample();
  await page.evaluate(() => { window.wakeTimes = []; });
  await pause(seconds * 1000);
  const after = sample();
  const wakes = await page.evaluate(() => window.wakeTimes);
  const audio = await page.evaluate(() => window.kovapply.audio);
  const elapsed = Number(after.at - before.at) / 1e9;
  const share = (a, b) => (100 * (b - a)) / ticksPerSecond / elapsed;
  const pageShare = share(before.page, after.page), nativeShare = share(before.native, after.native);
  const displayShare = share(before.display, after.display);  // the window and the X server drawing it
  console.log(`cpu: the page ${pageShare.toFixed(2)} % of a core, the native window ${nativeShare.toFixed(2)} %: ` +
              `${(pageShare / nativeShare).toFixed(2)} x; with its X server ${displayShare.toFixed(2)} %: ` +
              `${(pageShare / displayShare).toFixed(2)} x (over ${elapsed.toFixed(1)} s; music RMS ${audio.rms.toFixed(3)}, ` +
              `${audio.underruns} underruns at ${audio.rate} Hz)`);
  const sorted = [...wakes].sort((a, b) => a - b);
  console.log(`  wake-ups: ${(wakes.length / elapsed).toFixed(1)} a second, main thread ${median(wakes).toFixed(3)} ms median, ` +
              `${sorted[Math.floor(sorted.length * 0.99)].toFixed(3)} ms 99th percentile, ` +
              `${(wakes.reduce((a, b) => a + b, 0) / elapsed / 10).toFixed(2)} % of the time`);
  process.kill(-window_.pid, 'SIGTERM');
  await close();
}

async function soak(url) {
  const minutes = Number(process.env.SOAK_MINUTES || 10);
  const { browser, close } = await launch(['--autoplay-policy=no-user-gesture-required']);
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.kovapply && window.kovapply.state === 'waiting');
  await page.mouse.click(200, 200);
  await pause(minutes * 60000);
  const audio = await page.evaluate(() => window.kovapply.audio);
  console.log(`soak: ${minutes} minutes of the menu with the music: ${audio.underruns} underruns ` +
              `(RMS ${audio.rms.toFixed(3)} at ${audio.rate} Hz, state ${await page.evaluate(() => window.kovapply.state)})`);
  await close();
}

// The program's own process under xvfb-run.
async function findPid(root, name) {
  for (let i = 0; i < 50; i++) {
    for (const entry of fs.readdirSync('/proc')) {
      if (!/^\d+$/.test(entry)) continue;
      try {
        if (fs.readFileSync(`/proc/${entry}/comm`, 'utf8').trim() !== name.slice(0, 15)) continue;
        const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
        for (let p = Number(entry); p > 1;) {
          if (p === root) return Number(entry);
          const s = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
          p = Number(s.slice(s.lastIndexOf(')') + 2).split(' ')[1]);
        }
        void stat;
      } catch (error) { /* gone */ }
    }
    await pause(100);
  }
  throw new Error('no ' + name + ' process under xvfb-run');
}

const { server, url } = serve();
try {
  const base = await url;
  for (const name of wanted) await { weight, start, cpu, soak }[name](base);
} finally {
  server.kill();
}
