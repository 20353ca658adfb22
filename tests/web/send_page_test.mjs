// The page sending each confirmed record to the address its site set, against a stand-in
// of the group's receiver on another port (CORS as a receiver for another origin answers):
// every answer a receiver gives is said in words an applicant understands, with the
// receiver's reason where it gives one; the record stays kept and "Send it again" is
// offered; a reload offers a record kept but not sent; nothing is sent twice unasked; a
// 201 says it was sent and offers nothing more. Two tabs: the one whose record another tab
// replaced is told, and its download still gives its own record.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import { downloaded, holdKey, hostedPage, pause, tempDir, toTheMenu, typeText, until, withBrowser } from './browser.mjs';

// The stand-in receiver: answers POSTs to /apply from a queue, and keeps what it was sent.
const posts = [];
const answers = [];
const receiver = http.createServer((request, response) => {
  // A connection a request of its own: a browser sends a request again by itself when a
  // connection it reused closes without an answer, and the test counts what was sent.
  const cors = { 'Access-Control-Allow-Origin': request.headers.origin || '*', 'Access-Control-Expose-Headers': 'Retry-After',
                 Connection: 'close' };
  if (request.method === 'OPTIONS') {
    response.writeHead(204, { ...cors, 'Access-Control-Allow-Methods': 'POST', 'Access-Control-Allow-Headers': 'Content-Type' });
    return response.end();
  }
  const chunks = [];
  request.on('data', (chunk) => chunks.push(chunk));
  request.on('end', () => {
    posts.push({ type: request.headers['content-type'], body: Buffer.concat(chunks) });
    const answer = answers.shift() || { status: 201, body: '{"received":"web"}' };
    if (answer.status === 0) return request.socket.destroy();  // no answer at all
    const type = answer.json ? 'application/json' : answer.html ? 'text/html' : 'text/plain';
    response.writeHead(answer.status, { ...cors, 'Content-Type': type, ...answer.headers });
    response.end(answer.body || '');
  });
});
await new Promise((resolve) => receiver.listen(0, '127.0.0.1', resolve));
const site = hostedPage('send', `http://127.0.0.1:${receiver.address().port}/apply`);

async function fillForm(page, handle) {
  await toTheMenu(page);
  await pause(300);
  await holdKey(page, 'Enter', 'Enter');
  await until(page, () => window.kovapply.dump('text').includes('Everything Correct'));
  await pause(300);
  for (const answer of [handle, 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'n', 'n', 'p', 'w', 'y']) {
    if (answer.length > 1 || !'ny'.includes(answer)) {
      await typeText(page, answer);
      await holdKey(page, 'Enter', 'Enter');
    } else {
      await holdKey(page, 'Key' + answer.toUpperCase(), answer);
    }
    await pause(60);
  }
  await until(page, () => window.kovapply.dump('text').includes('S0 Y0UR D0N'));
  await holdKey(page, 'Space', ' ');
}

async function saysNext(page, before, pattern) {
  const message = await until(page, (count) => window.kovapply.messages.length > count &&
    window.kovapply.messages.slice(count).find((m) => /sent|taken|refused|reached|set up|problem|network/.test(m)), before);
  assert.match(message, pattern);
}

// Each answer a receiver gives and what the applicant reads for it.
const refusals = [
  [{ status: 405, body: 'only POST' }, /not set up to take applications this way \(HTTP 405: only POST\); tell the group/],
  [{ status: 411 }, /not set up .*HTTP 411/],
  [{ status: 413 }, /not set up .*HTTP 413/],
  [{ status: 415, body: 'application/octet-stream only' }, /not set up .*HTTP 415: application\/octet-stream only/],
  [{ status: 429, headers: { 'Retry-After': '30' } }, /Too many applications .* try again in 30 seconds/],
  [{ status: 507 }, /inbox is full/],
  [{ status: 500, body: 'the inbox cannot be written' }, /had a problem taking your application \(HTTP 500: the inbox cannot be written\)/],
  // A server's own error page (the receiver not running behind nginx): no markup said.
  [{ status: 502, html: true, body: '<html><head><title>502 Bad Gateway</title></head></html>' },
   /had a problem taking your application \(HTTP 502\)\. It is kept/],
  [{ status: 0 }, /could not be reached, so your application was not sent/],
];

await withBrowser(async ({ open }) => {
  const page = await open();
  answers.push({ status: 400, json: true, body: '{"error":"the handle is empty\\u0007"}' });
  let before = await page.evaluate(() => window.kovapply.messages.length);
  await fillForm(page, 'Zed');
  await saysNext(page, before, /refused your application: the handle is empty\. It is kept in this browser: "Send it again"/);
  const record = Buffer.from(await page.evaluate(() => Array.from(window.kovapply.record())));
  assert.equal(record.length, 522);
  await pause(1500);
  assert.equal(posts.length, 1, 'a refused record was sent again unasked');
  assert.equal(await page.$eval('#send', (e) => e.hidden), false);

  for (const [answer, words] of refusals) {
    answers.push(answer);
    before = await page.evaluate(() => window.kovapply.messages.length);
    const sent = posts.length;
    await page.click('#send-again');
    await saysNext(page, before, words);
    assert.equal(posts.length, sent + 1, 'Send it again did not send once');
    assert.equal(await page.$eval('#send', (e) => e.hidden), false, `no "Send it again" after HTTP ${answer.status}`);
  }
  assert.ok(posts.every((p) => p.type === 'application/octet-stream' && p.body.equals(record)), 'a POST did not carry the record');

  // A reload offers the record kept but not sent, and sends nothing by itself.
  const sentBefore = posts.length;
  await page.reload();
  await until(page, () => window.kovapply.messages.some((m) => m.includes('has not reached the group yet')));
  assert.equal(await page.$eval('#send', (e) => e.hidden), false);
  await pause(1000);
  assert.equal(posts.length, sentBefore, 'the reload sent the record unasked');
  before = await page.evaluate(() => window.kovapply.messages.length);
  await page.click('#send-again');
  await saysNext(page, before, /^Your application was sent to the group\.$/);
  assert.equal(await page.$eval('#send', (e) => e.hidden), true);
  assert.ok(posts[posts.length - 1].body.equals(record));

  // Sent: a reload offers nothing.
  await page.reload();
  await until(page, () => window.kovapply.state === 'waiting');
  await pause(800);
  assert.ok(!(await page.evaluate(() => window.kovapply.messages.some((m) => m.includes('not reached')))));
  assert.equal(await page.$eval('#send', (e) => e.hidden), true);

  // Two tabs: the second's record replaces the first's in the browser's storage; the first
  // is told, and its download is still its own record.
  const second = await open();
  await fillForm(second, 'Other');
  await until(second, () => window.kovapply.messages.includes('Your application was sent to the group.'));
  await page.bringToFront();
  const replaced = await until(page, () => window.kovapply.messages.find((m) => m.includes('Another tab replaced')));
  assert.match(replaced, /Download APPLY\.KOV gives the one this tab shows/);
  const stored = Buffer.from(await page.evaluate(async () => Array.from(await window.kovapply.storedRecord())));
  assert.equal(stored.subarray(41, 46).toString('latin1'), 'Other');
  const downloads = tempDir('downloads');
  const download = await downloaded(page, downloads, '#download');
  assert.equal(download.name, 'APPLY.KOV');
  assert.ok(download.bytes.equals(record), 'the first tab\'s download is not its own record');
  fs.rmSync(downloads, { recursive: true, force: true });
}, [], [/Failed to load resource/], { dir: site });

receiver.close();
fs.rmSync(site, { recursive: true, force: true });
