// The page on a train: after one visit it opens and runs with the site gone (the server
// stopped), from the service worker's files; chromium finds it installable (manifest,
// icons); a new build on the site is fetched beside and used when the applicant asks. A
// file that does not load is said in words (no network, or the site's answer), not left
// as a black page or an uncaught error; without JavaScript the page says what it needs.
// And serve.py as a host should be: compressed files, and a taken port named.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { copyPage, pageDir, serve, toTheMenu, until, withBrowser } from './browser.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const kept = (page) => page.evaluate(() => navigator.serviceWorker.ready.then(() => navigator.serviceWorker.controller !== null ||
  new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', () => resolve(true)))));

// Offline after one visit, and installable.
await withBrowser(async ({ open, server }) => {
  const page = await open();
  await until(page, () => window.kovapply.state === 'waiting');
  assert.ok(await kept(page), 'no service worker controls the page');
  const client = await page.target().createCDPSession();
  const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'chromium does not find the page installable');
  const icon = await page.evaluate(() => fetch(document.querySelector('link[rel="icon"]').href).then((r) => r.status));
  assert.equal(icon, 200, 'no favicon');

  server.kill();
  await new Promise((resolve) => server.once('exit', resolve));
  await page.reload();
  await toTheMenu(page);
  await until(page, () => window.kovapply.audio.started, null, 5000);  // the worklet's script, kept too
});

// A new build on the site: fetched beside the one in use, said, and used when asked.
const site = copyPage('update');
await withBrowser(async ({ open }) => {
  const page = await open();
  await until(page, () => window.kovapply.state === 'waiting');
  assert.ok(await kept(page));
  const build = await page.$eval('meta[name="kovapply-build"]', (m) => m.content);
  for (const file of ['index.html', 'service-worker.js']) {
    const text = fs.readFileSync(path.join(site, file), 'utf8').replaceAll(build, 'a-newer-build').replace('<title>kovapply', '<title>kovapply, newer');
    fs.writeFileSync(path.join(site, file), text);
    // Put up later than the build before, as a site's new build is: the server's validators
    // count whole seconds, and a file written in the second the last answer was given would
    // be taken for the same (304 Not Modified).
    const later = new Date(Date.now() + 5000);
    fs.utimesSync(path.join(site, file), later, later);
  }
  await page.reload();
  await until(page, () => window.kovapply.state === 'waiting');
  assert.equal(await page.title(), 'kovapply', 'the new build was used before it was whole and asked for');
  await until(page, () => window.kovapply.messages.some((m) => m.includes('new version of this page is ready')));
  await page.click('#use-update');
  await page.click('#ask-yes');
  await until(page, () => document.title === 'kovapply, newer');
}, [], [], { dir: site });
fs.rmSync(site, { recursive: true, force: true });

// Files that do not load: the page's scripts, the program's wasm with no network or a 404.
const broken = copyPage('broken');
for (const [missing, said] of [['kovapply.js', /could not load kovapply\.js/], ['page.js', /could not load page\.js/]]) {
  fs.renameSync(path.join(broken, missing), path.join(broken, missing + '.away'));
  await withBrowser(async ({ open }) => {
    const page = await open();
    assert.match(await until(page, () => !document.querySelector('#load-failed').hidden &&
                                         document.querySelector('#load-failed').textContent), said);
  }, [], [/Failed to load resource/], { dir: broken });
  fs.renameSync(path.join(broken, missing + '.away'), path.join(broken, missing));
}
fs.rmSync(path.join(broken, 'kovapply.wasm'));
await withBrowser(async ({ open }) => {
  const page = await open();
  assert.equal(await until(page, () => window.kovapply.exitCode), -1);
  assert.match(await page.$eval('#end-text', (e) => e.textContent), /could not load kovapply\.wasm: the site answered HTTP 404/);
  const offline = await open('', undefined, async (p) => {
    await p.evaluateOnNewDocument(() => Object.defineProperty(Navigator.prototype, 'onLine', { get: () => false }));
    await p.setRequestInterception(true);
    p.on('request', (r) => (r.url().endsWith('.wasm') ? r.abort('internetdisconnected') : r.continue()));
  });
  assert.equal(await until(offline, () => window.kovapply.exitCode), -1);
  assert.match(await offline.$eval('#end-text', (e) => e.textContent), /no network connection/);
  assert.equal(await offline.$eval('#run-again', (e) => e.textContent), 'Reload the page');
}, [], [/Failed to load resource/], { dir: broken });
fs.rmSync(broken, { recursive: true, force: true });

// Without JavaScript: what the page needs, in words.
await withBrowser(async ({ open }) => {
  const page = await open('', undefined, (p) => p.setJavaScriptEnabled(false));
  assert.match(await page.evaluate(() => document.body.innerText), /needs JavaScript and WebAssembly/);
});

// serve.py: compressed to a browser that takes it, plain to one that does not; a taken
// port named, with the way to choose another.
const { server, url } = serve();
const base = await url;
const get = (file, encoding) => new Promise((resolve, reject) => {
  http.get(base + file, { headers: encoding ? { 'Accept-Encoding': encoding } : {} }, (response) => {
    const chunks = [];
    response.on('data', (chunk) => chunks.push(chunk));
    response.on('end', () => resolve({ headers: response.headers, length: Buffer.concat(chunks).length }));
  }).on('error', reject);
});
const wasmBytes = fs.statSync(path.join(pageDir, 'kovapply.wasm')).size;
const gzipped = await get('kovapply.wasm', 'gzip, deflate, br');
assert.equal(gzipped.headers['content-encoding'], 'gzip');
assert.equal(gzipped.headers['content-type'], 'application/wasm');
assert.ok(gzipped.length < wasmBytes / 2, `kovapply.wasm sent as ${gzipped.length} of ${wasmBytes} bytes`);
const plain = await get('kovapply.wasm', null);
assert.equal(plain.headers['content-encoding'], undefined);
assert.equal(plain.length, wasmBytes);
const port = new URL(base).port;
const taken = spawnSync('python3', [path.join(here, '../../web/serve.py'), pageDir, port], { encoding: 'utf8', timeout: 10000 });
assert.equal(taken.status, 1);
assert.match(taken.stderr, new RegExp(`port ${port} .*taken.*PORT=`));
assert.doesNotMatch(taken.stderr, /Traceback/);
server.kill();
