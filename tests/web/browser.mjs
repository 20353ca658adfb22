// What the page's tests share: the page served from 127.0.0.1 (web/serve.py, a free port),
// Debian's chromium headless with a fresh profile (puppeteer-core over the DevTools
// protocol), the native kovapply beside it, and a check that fails the test on any console
// error, uncaught exception, unhandled rejection or WebAssembly trap.
//   node TEST.mjs PAGE_DIR KOVAPPLY_BINARY NODE_MODULES_PARENT
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const [pageDir, kovapply, modules] = process.argv.slice(2);
assert.ok(pageDir && kovapply && modules, 'usage: node TEST.mjs PAGE_DIR KOVAPPLY_BINARY NODE_MODULES_PARENT');
// puppeteer-core is installed by the test setup (npm ci) in the build tree, not here.
const puppeteer = createRequire(path.join(path.resolve(modules), 'package.json'))('puppeteer-core');

export function tempDir(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `kovapply-${name}-`));
}

// The native program headless in dir; returns its exit code.
export function runNative(dir, script, maxFrames, extra = []) {
  try {
    execFileSync(kovapply, ['--headless', '--keys', script, '--max-frames', String(maxFrames), ...extra],
                 { cwd: dir, stdio: 'pipe' });
    return 0;
  } catch (error) {
    if (typeof error.status !== 'number') throw error;
    return error.status;
  }
}

// The page's files copied into a folder of the test's own (to change one, to take one away).
export function copyPage(name) {
  const dir = tempDir(name);
  fs.cpSync(pageDir, dir, { recursive: true });
  return dir;
}

// The page copied (copyPage) as a site would host it, with the address it sets for
// confirmed records.
export function hostedPage(name, postUrl) {
  const dir = copyPage(name);
  const index = path.join(dir, 'index.html');
  const html = fs.readFileSync(index, 'utf8');
  const hosted = html.replace('name="kovapply-post-url" content=""', `name="kovapply-post-url" content="${postUrl}"`);
  assert.notEqual(hosted, html, 'the page has no empty kovapply-post-url to set');
  fs.writeFileSync(index, hosted);
  return dir;
}

// The page served from dir by web/serve.py on a free port: {server, url}.
export function serve(dir = pageDir) {
  const server = spawn('python3', [path.join(here, '../../web/serve.py'), dir, '0'],
                       { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = new Promise((resolve, reject) => {
    server.stdout.once('data', (data) => resolve(data.toString().trim()));
    server.once('exit', (code) => reject(new Error('the server ended with ' + code)));
  });
  return { server, url };
}

// Debian's firefox-esr, where it is installed (puppeteer-core drives it over WebDriver BiDi).
export const firefox = process.env.FIREFOX || '/usr/bin/firefox-esr';
export const hasFirefox = fs.existsSync(firefox);

// Runs body({ browser, url, open, server }) and cleans up; open(query) gives a watched page.
// expected: console errors a test provokes on purpose (patterns), which do not fail it.
// options: dir, the page's folder (a copy, copyPage); site, the address of a server the
// test runs itself, instead of serving the page here; inFirefox, firefox-esr for chromium.
export async function withBrowser(body, extraArgs = [], expected = [],
                                  { dir = pageDir, site = null, inFirefox = false } = {}) {
  const { server, url } = site ? { server: null, url: Promise.resolve(site) } : serve(dir);
  const profile = tempDir('profile');
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--mute-audio', ...extraArgs];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // chromium will not start as root without it
  const browser = inFirefox
    ? await puppeteer.launch({ browser: 'firefox', executablePath: firefox, headless: true, userDataDir: profile })
    : await puppeteer.launch({
      executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, userDataDir: profile, args,
    });
  const problems = [];
  try {
    const base = await url;
    // before(page) runs before the page is loaded (request interception, say).
    const open = async (query = '', viewport = { width: 1024, height: 860 }, before = null) => {
      const page = await browser.newPage();
      await page.setViewport(viewport);
      watch(page, problems, expected);
      if (before) await before(page);
      await page.goto(base + query);
      return page;
    };
    await body({ browser, url: base, open, server });
  } finally {
    await browser.close();
    server?.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  assert.deepEqual(problems, [], 'the page reported errors');
}

function watch(page, problems, expected) {
  page.on('console', (message) => {
    if (message.type() !== 'error' || expected.some((pattern) => pattern.test(message.text()))) return;
    problems.push('console: ' + message.text());
  });
  page.on('pageerror', (error) => problems.push('uncaught: ' + error.message));
  page.evaluateOnNewDocument(() => {
    window.addEventListener('unhandledrejection', (event) =>
      console.error('unhandled rejection: ' + (event.reason && event.reason.message || event.reason)));
  });
}

// How many of the canvas's pixels (as the page shows them) are not black.
export async function litPixels(page) {
  const box = await page.$eval('#screen', (canvas) => { const r = canvas.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }; });
  const shot = await page.screenshot({ clip: box, encoding: 'base64' });
  return page.evaluate(async (png) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + png;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, image.width, image.height).data;
    let lit = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] > 60) lit++;
    return lit;
  }, shot);
}

// The a11y tree's names and values, one line each (chromium's accessibility tree).
export async function accessibleText(page) {
  const tree = await page.accessibility.snapshot({ interestingOnly: false });
  const lines = [];
  const walk = (node) => {
    if (node.role !== 'InlineTextBox' && (node.name || node.value)) lines.push(`${node.role}: ${node.name || ''} ${node.value || ''}`.trim());
    for (const child of node.children || []) walk(child);
  };
  walk(tree);
  return lines.join('\n');
}

// The program waiting for its first key or click, started by a click on the screen, and its
// menu drawn.
export async function toTheMenu(page) {
  await until(page, () => window.kovapply.state === 'waiting');
  await page.mouse.click(300, 300);
  await until(page, () => window.kovapply.dump('text').includes('APPLY F0R'));
}

// The file a click on selector downloads into dir: {name, bytes}.
export async function downloaded(page, dir, selector) {
  const client = await page.target().createCDPSession();
  await client.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
  const before = new Set(fs.readdirSync(dir));
  await page.click(selector);
  for (let i = 0; i < 400; i++) {
    const name = fs.readdirSync(dir).find((file) => !before.has(file) && !file.endsWith('.crdownload'));
    if (name) return { name, bytes: fs.readFileSync(path.join(dir, name)) };
    await pause(50);
  }
  assert.fail(`${selector} downloaded nothing`);
}

// Waits until fn (evaluated in the page) gives a truthy value; returns it.
export async function until(page, fn, arg, timeoutMs = 15000) {
  const handle = await page.waitForFunction(fn, { timeout: timeoutMs, polling: 50 }, arg);
  return handle.jsonValue();
}

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Real key events through the DevTools protocol: down, a hold, up; key is what the layout
// gives (KeyboardEvent.key), code the key's position.
const virtualKeys = { Enter: 13, Escape: 27, Space: 32, ArrowDown: 40, ArrowUp: 38, ShiftLeft: 16, Backspace: 8,
                      Minus: 189 };

export async function holdKey(page, code, key, { holdMs = 100, shift = false } = {}) {
  const client = await page.target().createCDPSession();
  const text = key.length === 1 ? key : undefined;
  const modifiers = shift ? 8 : 0;
  const windowsVirtualKeyCode = virtualKeys[code] || (text ? text.toUpperCase().charCodeAt(0) : 0);
  const event = { code, key, modifiers, windowsVirtualKeyCode };
  if (shift) await client.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', code: 'ShiftLeft', key: 'Shift', windowsVirtualKeyCode: 16, modifiers });
  await client.send('Input.dispatchKeyEvent', { ...event, type: text ? 'keyDown' : 'rawKeyDown', text });
  await pause(holdMs);
  await client.send('Input.dispatchKeyEvent', { ...event, type: 'keyUp' });
  if (shift) await client.send('Input.dispatchKeyEvent', { type: 'keyUp', code: 'ShiftLeft', key: 'Shift', windowsVirtualKeyCode: 16 });
  await client.detach();
}

// Types text as a US keyboard would (Shift for capitals), each character held.
export async function typeText(page, text) {
  for (const character of text) {
    if (/[a-z]/.test(character)) await holdKey(page, 'Key' + character.toUpperCase(), character);
    else if (/[A-Z]/.test(character)) await holdKey(page, 'Key' + character, character, { shift: true });
    else if (/[0-9]/.test(character)) await holdKey(page, 'Digit' + character, character);
    else if (character === ' ') await holdKey(page, 'Space', ' ');
    else if (character === '-') await holdKey(page, 'Minus', '-');
    else throw new Error('typeText: no key for ' + character);
    await pause(30);
  }
}
