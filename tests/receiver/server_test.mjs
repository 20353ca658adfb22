// The receiver on a real web server (lighttpd on 127.0.0.1, the installed snippet): every
// refusal with its status and cause, CORS for the configured origin only, the quota, the
// cap and a full disk, inboxes it cannot use, the server's own per-address limit and body
// limit, and 200 POSTs at once arriving as 200 whole records.
//   node server_test.mjs KOVAPPLY_RECEIVE KOVAPPLY KOVREAD
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { nativeRecord, post, rawRequest, recordSize, recordWithHandle, request, startServer, wholeFormTokens } from './web_server.mjs';

const [receiver, kovapply, kovread] = process.argv.slice(2);
assert.ok(receiver && kovapply && kovread, 'usage: node server_test.mjs KOVAPPLY_RECEIVE KOVAPPLY KOVREAD');

const record = nativeRecord(kovapply, `wait:60 ${wholeFormTokens().join(' ')} wait:10`, 3000);
assert.equal(record.length, recordSize);
const origin = 'https://kov.example';
const server = await startServer({
  receiver,
  urls: {
    open: { env: { KOVAPPLY_ORIGINS: origin } },
    load: { env: { KOVAPPLY_PER_MINUTE: '1000' } },
    capped: { env: { KOVAPPLY_PER_MINUTE: '2' } },
    quota: { env: { KOVAPPLY_QUOTA: '2' } },
    full: { env: { KOVAPPLY_MIN_FREE_MB: '1000000000' } },
    readonly: { readOnly: true },
    missing: { inbox: false },
    unset: { inbox: false, env: { KOVAPPLY_INBOX: '' } },
    wrong: { env: { KOVAPPLY_QUOTA: 'many', KOVAPPLY_ORIGINS: 'kov.example' } },
  },
});
const { base } = server;
try {
  const open = '/test/open/apply';
  const noHandle = recordWithHandle(record, '');
  const noAnswers = Buffer.alloc(recordSize);
  noAnswers[40] = 3;
  noAnswers.write('Zed', 41, 'latin1');
  noAnswers[212] = noAnswers[345] = 0x6E;  // n, n
  noAnswers[521] = 0x79;                   // y
  const octet = { 'Content-Type': 'application/octet-stream' };

  // Each refusal: the status, words of its reason in the body, nothing delivered.
  const refusals = [
    { what: 'GET', send: () => request(base, 'GET', open), status: 405, reason: /only POST/, allow: 'POST, OPTIONS' },
    { what: 'PUT', send: () => request(base, 'PUT', open, { headers: octet, body: record }), status: 405, reason: /only POST/ },
    { what: 'another type', send: () => post(base, open, record, { 'Content-Type': 'text/plain' }), status: 415,
      reason: /application\/octet-stream/ },
    { what: 'no type', send: () => request(base, 'POST', open, { body: record }), status: 415, reason: /octet-stream/ },
    { what: 'no length', status: 411, send: () => rawRequest(base, `POST ${open} HTTP/1.1\r\nHost: 127.0.0.1\r\n` +
                                 'Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n') },
    { what: '521 bytes', send: () => post(base, open, record.subarray(0, 521)), status: 400, reason: /521 bytes.*exactly 522/ },
    { what: '523 bytes', send: () => post(base, open, Buffer.concat([record, Buffer.from('x')])), status: 413,
      reason: /523 bytes.*exactly 522/ },
    { what: '1 MB', send: () => post(base, open, Buffer.alloc(1 << 20, 0x41)), status: 413, reason: /1048576 bytes/ },
    { what: 'an empty handle', send: () => post(base, open, noHandle), status: 400, reason: /Handle: empty/ },
    { what: 'no answers', send: () => post(base, open, noAnswers), status: 400, reason: /no answers/ },
    { what: 'not a record at all', send: () => post(base, open, Buffer.alloc(recordSize, 0xFF)), status: 400,
      reason: /length byte 255 above/ },
    { what: 'a preflight from another origin', status: 403, reason: /origin/,
      send: () => request(base, 'OPTIONS', open, { headers: { Origin: 'https://elsewhere.example',
                                                              'Access-Control-Request-Method': 'POST' } }) },
  ];
  for (const refusal of refusals) {
    const answer = await refusal.send();
    assert.equal(answer.status, refusal.status, `${refusal.what}: ${answer.status} ${answer.body}`);
    if (refusal.reason) assert.match(answer.body, refusal.reason, refusal.what);
    if (refusal.allow) assert.equal(answer.headers.allow, refusal.allow, refusal.what);
    assert.equal(answer.headers['access-control-allow-origin'], undefined, `${refusal.what}: CORS for no origin`);
  }
  assert.deepEqual(server.files('open'), [], 'a refused request left a file');

  // CORS: the configured origin's preflight is answered and its POST may be read; another
  // origin's POST is taken (a browser never sends one without a preflight) but gets no CORS.
  const preflight = await request(base, 'OPTIONS', open, { headers: { Origin: origin, 'Access-Control-Request-Method': 'POST',
                                                                         'Access-Control-Request-Headers': 'content-type' } });
  assert.equal(preflight.status, 204);
  assert.equal(preflight.headers['access-control-allow-origin'], origin);
  assert.match(preflight.headers['access-control-allow-methods'], /POST/);
  assert.match(preflight.headers['access-control-allow-headers'], /Content-Type/i);
  const allowed = await post(base, open, record, { Origin: origin });
  assert.equal(allowed.status, 201, allowed.body);
  assert.equal(allowed.headers['access-control-allow-origin'], origin);
  assert.equal(allowed.headers['access-control-expose-headers'], 'Retry-After', 'the page may read how long to wait');
  const other = await post(base, open, record, { Origin: 'https://elsewhere.example' });
  assert.equal(other.status, 201, other.body);
  assert.equal(other.headers['access-control-allow-origin'], undefined);
  const names = server.files('open');
  assert.equal(names.length, 2);
  for (const name of names) {
    assert.match(name, /^\d{8}-\d{6}\.\d{3}-web-p\d+-\d+\.KOV$/);
    assert.ok(fs.readFileSync(path.join(server.inboxes.open, name)).equals(record), name);
    assert.equal(fs.statSync(path.join(server.inboxes.open, name)).mode & 0o007, 0, 'an application is not for everyone');
  }
  assert.match(execFileSync(kovread, ['--check', server.inboxes.open], { encoding: 'utf8' }), /OK, 1 record\n.*OK, 1 record/s);

  // The cap of the whole inbox: two a minute, then 429 with when to try again.
  const capped = [];
  for (let i = 0; i < 3; i++) capped.push(await post(base, '/test/capped/apply', record));
  assert.deepEqual(capped.map((a) => a.status), [201, 201, 429], capped.map((a) => a.body).join('\n'));
  assert.match(capped[2].body, /this minute/);
  assert.ok(Number(capped[2].headers['retry-after']) >= 1 && Number(capped[2].headers['retry-after']) <= 60);
  assert.equal(server.files('capped').length, 2);

  // The quota: an inbox holding its two files takes no third; hidden files do not count.
  fs.writeFileSync(path.join(server.inboxes.quota, '.hidden'), '');
  const quota = [];
  for (let i = 0; i < 3; i++) quota.push(await post(base, '/test/quota/apply', record));
  assert.deepEqual(quota.map((a) => a.status), [201, 201, 507], quota.map((a) => a.body).join('\n'));
  const full = await post(base, '/test/full/apply', record);
  assert.equal(full.status, 507, full.body);
  assert.match(full.body, /full/);
  assert.deepEqual(server.files('full'), []);

  // Inboxes the receiver cannot use, and settings that cannot be right: 500 with nothing of
  // the server's inside for the sender; the log says what is wrong.
  for (const name of ['readonly', 'missing', 'unset', 'wrong']) {
    const answer = await post(base, `/test/${name}/apply`, record);
    assert.equal(answer.status, 500, `${name}: ${answer.body}`);
    assert.doesNotMatch(answer.body, /\/|inbox [^ ]*:|KOVAPPLY/, `${name}: the answer shows an internal detail`);
  }
  assert.deepEqual(server.files('readonly'), []);

  // 200 POSTs at once: 200 whole records, nothing else, each name its own.
  const sent = Array.from({ length: 200 }, (_, i) => recordWithHandle(record, `Load${String(i).padStart(3, '0')}`));
  const answers = await Promise.all(sent.map((body) => post(base, '/test/load/apply', body)));
  assert.deepEqual(answers.filter((a) => a.status !== 201).map((a) => `${a.status} ${a.body}`), []);
  const loaded = fs.readdirSync(server.inboxes.load);
  assert.deepEqual(loaded.filter((n) => n.startsWith('.')), ['.receive-window'], 'only the minute\'s window is hidden');
  const arrived = loaded.filter((n) => !n.startsWith('.'));
  assert.equal(arrived.length, 200);
  assert.equal(new Set(arrived).size, 200);
  const contents = new Set(arrived.map((n) => fs.readFileSync(path.join(server.inboxes.load, n)).toString('latin1')));
  assert.deepEqual([...contents].sort(), sent.map((b) => b.toString('latin1')).sort(), 'the records arrived changed');

  // The recipe's own URL: the server refuses a body over 4 KB before the receiver runs, and
  // a seventh application a minute from one address.
  const huge = await post(base, '/kovapply/apply', Buffer.alloc(1 << 20, 0x41));
  assert.equal(huge.status, 413);
  const perAddress = [];
  for (let i = 0; i < 7; i++) perAddress.push(await post(base, '/kovapply/apply', record));
  assert.deepEqual(perAddress.map((a) => a.status), [201, 201, 201, 201, 201, 201, 429]);
  assert.match(perAddress[6].body, /your address/);
  assert.equal(server.files('kovapply').length, 6);
  // Nothing lies under the receiver's address (the alias would give the program's file).
  const under = await request(base, 'GET', '/kovapply/apply/x');
  assert.equal(under.status, 403, `/kovapply/apply/x: ${under.status}`);

  // The log: one printable line a request, the cause of each 500 with it.
  const log = server.log();
  const lines = log.split('\n').filter((l) => l.includes('kovapply-receive: '));
  for (const line of lines) assert.match(line.slice(line.indexOf('kovapply-receive: ')), /^[\x20-\x7E]+$/, line);
  assert.match(log, new RegExp(`cannot write into the inbox ${server.inboxes.readonly}: Permission denied`));
  assert.match(log, /cannot open the inbox [^ ]*missing: No such file or directory/);
  assert.match(log, /KOVAPPLY_INBOX is not set/);
  assert.match(log, /KOVAPPLY_ORIGINS: an entry is not an origin.*KOVAPPLY_QUOTA is not a whole number/);
  assert.match(log, /refused 507 from 127\.0\.0\.1: the inbox .* holds its quota of 2 files/);
  assert.match(log, /refused 429 from 127\.0\.0\.1: 2 applications arrived in the last minute/);
  assert.match(log, /received \d{8}-\d{6}\.\d{3}-web-p\d+-\d+\.KOV from 127\.0\.0\.1/);
  assert.doesNotMatch(log, /AddressSanitizer|runtime error|LeakSanitizer/, 'the receiver reported a sanitizer fault');
} finally {
  await server.stop();
}
