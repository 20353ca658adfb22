// From a key pressed in the browser to the record kovread reads: the built page served by
// lighttpd with the installed snippet, its kovapply-post-url set as the recipe says;
// headless chromium types the whole form with real key events and confirms it; the page
// POSTs the record to the receiver, and the inbox holds one file, byte for byte the
// record a native headless run of the same keys saves; kovread reads it; the page says
// the application was sent.
//   node page_test.mjs PAGE_DIR KOVAPPLY NODE_MODULES KOVAPPLY_RECEIVE KOVREAD
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { holdKey, pause, toTheMenu, typeText, until, withBrowser } from '../web/browser.mjs';
import { nativeRecord, startServer, wholeFormTokens } from './web_server.mjs';

const [pageDir, kovapply, , receiver, kovread] = process.argv.slice(2);
assert.ok(receiver && kovread, 'usage: node page_test.mjs PAGE_DIR KOVAPPLY NODE_MODULES KOVAPPLY_RECEIVE KOVREAD');

const tokens = wholeFormTokens();
const native = nativeRecord(kovapply, `wait:60 ${tokens.join(' ')} wait:10`, 3000);

// A token of the key script as real keys: a key held 100 ms, text typed key by key.
async function press(page, token) {
  const wait = /^wait:(\d+)$/.exec(token);
  if (wait) return pause(Number(wait[1]) * 1000 / 70);
  if (token === 'Enter') await holdKey(page, 'Enter', 'Enter');
  else if (token === 'Space') await holdKey(page, 'Space', ' ');
  else if (token.startsWith('"')) await typeText(page, JSON.parse(token));
  else if (token.length === 1) await typeText(page, token);
  else throw new Error('no key for the token ' + token);
  return pause(60);
}

const server = await startServer({ receiver, page: pageDir });
try {
  await withBrowser(async ({ open }) => {
    const page = await open('/kovapply/');
    await toTheMenu(page);
    // The menu's Enter opens the form; its fields are typed once it is drawn.
    const [first, ...rest] = tokens;
    await press(page, first);
    await until(page, () => window.kovapply.dump('text').includes('Everything Correct'));
    await pause(300);
    const last = rest.pop();
    for (const token of rest) await press(page, token);
    await until(page, () => window.kovapply.dump('text').includes('S0 Y0UR D0N'));
    await press(page, last);

    for (let i = 0; i < 200 && server.files('kovapply').length === 0; i++) await pause(50);
    const files = server.files('kovapply');
    assert.equal(files.length, 1, `the inbox holds ${files.join(', ') || 'nothing'}`);
    const arrived = path.join(server.inboxes.kovapply, files[0]);
    assert.ok(fs.readFileSync(arrived).equals(native), 'the record in the inbox differs from the native run\'s');
    assert.match(execFileSync(kovread, ['--check', arrived], { encoding: 'utf8' }), /OK, 1 record/);
    assert.match(execFileSync(kovread, [arrived], { encoding: 'utf8' }), /Zed/);

    const told = await until(page, () => window.kovapply.messages.find((m) => /sent/i.test(m)));
    assert.doesNotMatch(told, /not|could|HTTP/i, told);
  }, [], [], { site: server.base });
} finally {
  await server.stop();
}
