// The applicant's page with real key events (down, a hold of 100 ms, up): the whole form
// filled in, an é typed as the layout's character, the record kept in the browser and equal
// to the native run's for the same keys, and sent to the address the hosting site set (whose
// refusal the applicant is told of); after a reload SHOW CURRENT APPLY shows it; the
// download gives the same bytes; a file that is not whole records is refused; the music
// reaches the AudioWorklet. A browser that keeps nothing: the applicant is told, and the
// download still gives the record.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { downloaded, holdKey, hostedPage, pause, runNative, tempDir, toTheMenu, typeText, until, withBrowser } from './browser.mjs';

// The form's answers, in order: the personal block, the board block after a yes, the group
// after a yes, plans, why, and yes to "Everything Correct?".
const personal = ['Zed', 'n', 'Pat', '010275', 'Main 1', '123', 'Oslo', '5550101', '5550102'];
const board = ['The Pit', 'z', 'x', '555', '24', '144'];
const last = ['Void', 'Coding', 'Because'];
const accent = 'é';  // typed on the handle's end, on the French layout's key 2

const native = tempDir('native');
const line = (text) => (text ? `"${text}" Enter ` : 'Enter ');
const form = `${line(personal[0] + accent)}${personal.slice(1).map(line).join('')}y ${board.map(line).join('')}` +
             `y ${line(last[0])}${line(last[1])}${line(last[2])}y wait:10 Space wait:10`;
assert.equal(runNative(native, `wait:60 Enter wait:40 ${form}`, 6000), 124);
const nativeRecord = fs.readFileSync(path.join(native, 'APPLY.KOV'));
assert.equal(nativeRecord[41 + 3], 0x82, 'the native run stores é as 82h');
assert.equal(runNative(native, 'wait:60 Down Enter wait:60 text:display.txt', 400), 124);
const nativeDisplay = fs.readFileSync(path.join(native, 'display.txt'), 'utf8');

const enter = (page) => holdKey(page, 'Enter', 'Enter');
async function answer(page, text) {
  await typeText(page, text);
  await enter(page);
  await pause(60);
}

const downloads = tempDir('downloads');
// The page as a site would host it, with the address for confirmed records set in it; the
// site's answer is a refusal.
const hosted = hostedPage('hosted', '/applications');
const posts = [];
async function hostPage(page) {
  // The body's bytes as the browser sent them (the protocol's own copy is base64).
  const client = await page.target().createCDPSession();
  await client.send('Network.enable');
  client.on('Network.requestWillBeSent', ({ request }) => {
    if (new URL(request.url).pathname !== '/applications') return;
    const entries = request.postDataEntries || [];
    posts.push({ method: request.method, type: request.headers['Content-Type'],
                 body: Buffer.concat(entries.map((e) => Buffer.from(e.bytes || '', 'base64'))) });
  });
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const url = new URL(request.url());
    if (url.pathname === '/applications') return request.respond({ status: 500, contentType: 'text/plain', body: 'no' });
    return request.continue();
  });
}

await withBrowser(async ({ open }) => {
  const page = await open('', undefined, hostPage);
  await toTheMenu(page);  // the click that starts the program starts its sound too
  await enter(page);
  await until(page, () => window.kovapply.dump('text').includes('Everything Correct'));
  await pause(300);

  await typeText(page, personal[0]);
  await holdKey(page, 'Digit2', accent);
  await enter(page);
  for (const text of personal.slice(1)) await answer(page, text);
  await holdKey(page, 'KeyY', 'y');
  for (const text of board) await answer(page, text);
  await holdKey(page, 'KeyY', 'y');
  for (const text of last) await answer(page, text);
  await holdKey(page, 'KeyY', 'y');
  await until(page, () => window.kovapply.dump('text').includes('S0 Y0UR D0N'));
  await holdKey(page, 'Space', ' ');
  const stored = await until(page, async () => {
    const record = await window.kovapply.storedRecord();
    return record && Array.from(record);
  });
  assert.ok(Buffer.from(stored).equals(nativeRecord), 'the stored record differs from the native run\'s');
  assert.match(await page.evaluate(() => window.kovapply.messages.join('\n')), /kept in this browser/);
  await until(page, () => window.kovapply.messages.some((m) => m.includes('HTTP 500')));
  assert.equal(posts.length, 1);
  assert.equal(posts[0].method, 'POST');
  assert.equal(posts[0].type, 'application/octet-stream');
  assert.ok(posts[0].body.equals(nativeRecord), 'the POST did not carry the record');

  // The music reaches the AudioWorklet: not silence over a second.
  const rms = await until(page, () => window.kovapply.audio.rms > 0.005 && window.kovapply.audio.rms, null, 5000);
  assert.ok(rms > 0.005, `the worklet's samples are silence (RMS ${rms})`);

  // After a reload the program loads the record kept in the browser.
  await page.reload();
  await until(page, () => window.kovapply.state === 'waiting');
  await holdKey(page, 'ArrowDown', 'ArrowDown');
  await until(page, () => window.kovapply.dump('text').includes('APPLY F0R'));
  await pause(100);
  await enter(page);
  await until(page, (expected) => window.kovapply.dump('text') === expected, nativeDisplay);

  // The download gives the same bytes.
  const download = await downloaded(page, downloads, '#download');
  assert.equal(download.name, 'APPLY.KOV');
  assert.ok(download.bytes.equals(nativeRecord), 'the download differs from the record');

  // A file that is not whole 522-byte records is refused, and the stored one stays.
  const wrong = path.join(downloads, 'WRONG.KOV');
  fs.writeFileSync(wrong, Buffer.alloc(1000, 0x41));
  const input = await page.$('#open-file');
  await input.uploadFile(wrong);
  assert.match(await until(page, () => window.kovapply.messages.find((m) => m.includes('WRONG.KOV'))),
               /1000 bytes.*not opened/);
  const after = await page.evaluate(async () => Array.from(await window.kovapply.storedRecord()));
  assert.ok(Buffer.from(after).equals(nativeRecord), 'the refused file changed the stored record');

  // A browser that keeps nothing (no IndexedDB, as in some private modes) and a site that
  // refuses the record: the applicant is told both, never that it is kept, and the
  // download still gives the record.
  const bare = await open('', undefined, async (p) => {
    await hostPage(p);
    await p.evaluateOnNewDocument(() => Object.defineProperty(window, 'indexedDB', { value: undefined }));
  });
  await toTheMenu(bare);
  await enter(bare);
  await until(bare, () => window.kovapply.dump('text').includes('Everything Correct'));
  await pause(300);
  for (let field = 0; field < 9; field++) await answer(bare, 'a');
  for (const no of ['n', 'n']) {
    await holdKey(bare, 'KeyN', no);
    await pause(60);
  }
  await answer(bare, 'p');
  await answer(bare, 'w');
  await holdKey(bare, 'KeyY', 'y');
  await until(bare, () => window.kovapply.dump('text').includes('S0 Y0UR D0N'));
  await holdKey(bare, 'Space', ' ');
  const refused = await until(bare, () => window.kovapply.messages.find((m) => m.includes('HTTP 500')));
  assert.doesNotMatch(refused, /It is kept in this browser/);
  const told = await bare.evaluate(() => window.kovapply.messages);
  assert.ok(told.some((m) => /could not be kept in this browser/.test(m)), told.join('\n'));
  const bareDownloads = tempDir('downloads-bare');
  const { name, bytes: record } = await downloaded(bare, bareDownloads, '#download');
  assert.equal(name, 'APPLY.KOV');
  assert.equal(record.length, 522);
  assert.equal(record.subarray(40, 42).toString('latin1'), '\x01a', 'the download is not the typed record');
  fs.rmSync(bareDownloads, { recursive: true, force: true });
}, ['--autoplay-policy=no-user-gesture-required'],
   [/Failed to load resource: the server responded with a status of 500/], { dir: hosted });  // the site's refusal
fs.rmSync(native, { recursive: true, force: true });
fs.rmSync(downloads, { recursive: true, force: true });
fs.rmSync(hosted, { recursive: true, force: true });
