// The page's three figures, each measured as the DOS emulator page it is set against was
// (headless chromium, the page from 127.0.0.1, a fresh profile a run):
//   weight  every file the page loads, raw and gzip -9
//   start   navigation to the first frame drawn (the page's performance mark), median of 10
//   cpu     the tab idling on the menu for 30 s with the music playing, from chromium's
//           process times, against the native window (Xvfb, the music synthesized to SDL's
//           dummy audio device) measured at the same time; beside them, also at the same
//           time, the browser's floor: the pages of bench/page_floor (a blank page; a canvas
//           of the page's size with a small area changed 70 times a second; the same with
//           an AudioWorklet playing a tone fed from the main thread), each in a browser of
//           its own. CPU_RUNS=N runs it N times (medians); PAGE_COMPARE=DIR measures a
//           second build of the page beside the first (the same files, other flags);
//           FLOOR_VARIANTS='hint=desynchronized timer=frame ...' measures the canvas-and-
//           audio floor with each of those settings (bench/page_floor/floor.js) beside it.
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
function serve(dir = pageDir) {
  const server = spawn('python3', [path.join(here, '../web/serve.py'), dir, '0', '--log'],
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

// utime + stime (clock ticks) of pid and all its descendants, in all and by the kind of
// chromium process (its --type, the audio service apart from the other utilities; a
// renderer's main thread, where the page's script and program run, apart from its others).
function treeTicks(root) {
  const parents = new Map(), ticks = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      parents.set(Number(entry), statFields(`/proc/${entry}/stat`)[1]);
      ticks.set(Number(entry), cpuTicks(`/proc/${entry}/stat`));
    } catch (error) { /* gone */ }
  }
  const total = { all: 0 };
  const add = (kind, value) => { total[kind] = (total[kind] || 0) + value; };
  for (const [pid, value] of ticks) {
    for (let p = pid; p; p = parents.get(p)) {
      if (p !== root) continue;
      const kind = processKind(pid);
      total.all += value;
      if (kind !== 'renderer') add(kind, value);
      else {
        let main = 0;
        try { main = cpuTicks(`/proc/${pid}/task/${pid}/stat`); } catch (error) { /* gone */ }
        add('main thread', main);
        add('renderer', value - main);
      }
      break;
    }
  }
  return total;
}

function statFields(file) {
  const stat = fs.readFileSync(file, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ').map(Number);
}

function cpuTicks(file) {
  const fields = statFields(file);
  return fields[11] + fields[12];
}

function processKind(pid) {
  let command = '';
  try {
    command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
  } catch (error) { /* gone */ }
  const type = /--type=([a-z-]+)/.exec(command);
  if (!type) return /chrom/.test(command) ? 'browser' : 'other';
  if (type[1] === 'zygote') return 'browser';
  if (type[1] === 'utility') return /AudioService/.test(command) ? 'audio' : 'utility';
  return { renderer: 'renderer', 'gpu-process': 'gpu' }[type[1]] || type[1];
}

// One thing idling, its CPU share read from its process tree.
async function openPage(url, { program = false } = {}) {
  const { browser, close } = await launch(['--autoplay-policy=no-user-gesture-required']);
  const page = await browser.newPage();
  if (program) {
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
  }
  await page.goto(url);
  if (program) await page.waitForFunction(() => window.kovapply && window.kovapply.state === 'waiting');
  await page.mouse.click(200, 200);
  return { page, close, pid: browser.process().pid };
}

// The canvas's size in device pixels (the page sizes it to the room it has).
async function canvasSize(page) {
  return page.evaluate(() => {
    const style = getComputedStyle(document.getElementById('screen')), ratio = window.devicePixelRatio || 1;
    return `${Math.round(parseFloat(style.width) * ratio)}x${Math.round(parseFloat(style.height) * ratio)}`;
  });
}

async function cpuRun(url, compareUrl, floorUrl) {
  const seconds = 30;
  const ticksPerSecond = 100;  // getconf CLK_TCK on Linux
  const ours = await openPage(url, { program: true });
  const size = await canvasSize(ours.page);
  const pages = { page: ours };
  if (compareUrl) pages.compare = await openPage(compareUrl, { program: true });
  pages.blank = await openPage(floorUrl);
  pages.canvas = await openPage(`${floorUrl}?draw=${size}`);
  pages.audio = await openPage(`${floorUrl}?draw=${size}&audio=1`);
  for (const variant of floorVariants) pages[variant] = await openPage(`${floorUrl}?draw=${size}&audio=1&${variant}`);
  const window_ = spawn('xvfb-run', ['-a', '-s', '-screen 0 1280x1024x24', kovapply, '--window'],
                        { env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, stdio: 'ignore', detached: true });
  await pause(5000);  // all past their start, the program on the menu with the music
  const nativePid = await findPid(window_.pid, path.basename(kovapply));
  const sample = () => {
    const taken = { native: treeTicks(nativePid), display: treeTicks(window_.pid), at: process.hrtime.bigint() };
    for (const [name, { pid }] of Object.entries(pages)) taken[name] = treeTicks(pid);
    return taken;
  };
  const before = sample();
  const programs = Object.keys(pages).filter((name) => name === 'page' || name === 'compare');
  for (const name of programs) await pages[name].page.evaluate(() => { window.wakeTimes = []; });
  await pause(seconds * 1000);
  const after = sample();
  const elapsed = Number(after.at - before.at) / 1e9;
  const wakes = {};
  for (const name of programs) wakes[name] = wakeUps(await pages[name].page.evaluate(() => window.wakeTimes), elapsed);
  const audio = await ours.page.evaluate(() => window.kovapply.audio);
  const floorAudio = await pages.audio.page.evaluate(() => window.floor);
  const shares = {};
  for (const name of Object.keys(before)) {
    if (name === 'at') continue;
    shares[name] = {};
    for (const kind of Object.keys(after[name]))
      shares[name][kind] = (100 * (after[name][kind] - (before[name][kind] || 0))) / ticksPerSecond / elapsed;
  }
  process.kill(-window_.pid, 'SIGTERM');
  for (const { close } of Object.values(pages)) await close();
  return { shares, size, elapsed, audio, floorRate: floorAudio.rate, wakes };
}

// The main thread's time in the program's wake-ups (ms each), over elapsed seconds.
function wakeUps(times, elapsed) {
  const sorted = [...times].sort((a, b) => a - b);
  return { perSecond: times.length / elapsed, median: median(times), p99: sorted[Math.floor(sorted.length * 0.99)],
           share: times.reduce((a, b) => a + b, 0) / elapsed / 10 };
}

const floorVariants = (process.env.FLOOR_VARIANTS || '').split(/\s+/).filter(Boolean);

async function cpu(url) {
  const runs = Number(process.env.CPU_RUNS || 1);
  const floor = serve(path.join(here, 'page_floor'));
  const compare = process.env.PAGE_COMPARE ? serve(path.resolve(process.env.PAGE_COMPARE)) : null;
  const names = { page: 'the page', compare: 'the page compared', native: 'the native window',
                  display: 'the native window with its X server', blank: 'floor: a blank page',
                  canvas: 'floor: the canvas', audio: 'floor: the canvas and the AudioWorklet' };
  for (const variant of floorVariants) names[variant] = `floor: canvas and audio, ${variant}`;
  const results = [];
  try {
    const floorUrl = await floor.url, compareUrl = compare && await compare.url;
    for (let run = 1; run <= runs; run++) {
      const result = await cpuRun(url, compareUrl, floorUrl);
      results.push(result);
      console.log(`cpu, run ${run} of ${runs} (${result.elapsed.toFixed(1)} s; the canvas ${result.size}; the music ` +
                  `RMS ${result.audio.rms.toFixed(3)}, ${result.audio.underruns} underruns at ${result.audio.rate} Hz; ` +
                  `the floor's tone at ${result.floorRate} Hz):`);
      for (const [name, share] of Object.entries(result.shares)) {
        const parts = Object.entries(share).filter(([kind, value]) => kind !== 'all' && kind !== 'other' && value >= 0.005)
          .map(([kind, value]) => `${kind} ${value.toFixed(2)}`).join(', ');
        console.log(`  ${names[name].padEnd(40)} ${share.all.toFixed(2).padStart(6)} %${parts ? `  (${parts})` : ''}`);
      }
      for (const [name, w] of Object.entries(result.wakes)) {
        console.log(`  ${names[name]}: wake-ups ${w.perSecond.toFixed(1)} a second, in them the main thread ` +
                    `${w.median.toFixed(3)} ms median, ${w.p99.toFixed(3)} ms 99th percentile, ${w.share.toFixed(2)} % of the time`);
      }
    }
  } finally {
    floor.server.kill();
    if (compare) compare.server.kill();
  }
  // Medians over the runs; the line bench/rows/60-page.sh reads.
  const m = (name) => median(results.map((r) => r.shares[name]?.all ?? NaN));
  const figures = Object.keys(names).filter((name) => results[0].shares[name] && !floorVariants.includes(name))
    .map((name) => `${name}=${m(name).toFixed(2)}`);
  console.log(`cpu: the page ${m('page').toFixed(2)} % of a core, the native window ${m('native').toFixed(2)} %: ` +
              `${(m('page') / m('native')).toFixed(2)} x; the floor with canvas and audio ${m('audio').toFixed(2)} %: ` +
              `${(m('audio') / m('native')).toFixed(2)} x the native window; the page above that floor ` +
              `${(m('page') - m('audio')).toFixed(2)} %: ${((m('page') - m('audio')) / m('native')).toFixed(2)} x ` +
              `(medians of ${runs})`);
  console.log(`cpu-figures ${figures.join(' ')} wakeups=${median(results.map((r) => r.wakes.page.share)).toFixed(2)}`);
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
