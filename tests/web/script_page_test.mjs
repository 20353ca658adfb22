// index.html?keys=SCRIPT is the headless front end in the page: the menu, the form, the
// display, the roster's top and both help pages give the same text, attribute and PNG
// dumps as the native `kovapply --headless` run of the same script, byte for byte; and a
// run that ends shows its end in words with a button that runs the program again.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { runNative, tempDir, until, withBrowser } from './browser.mjs';

const dumps = (name) => `text:${name}.txt attrs:${name}.att png:${name}.png`;
const names = ['menu', 'form', 'saved', 'display', 'roster', 'help1', 'help2'];
const script = [
  `wait:60 ${dumps('menu')} Enter wait:40 ${dumps('form')}`,
  '"Zed" Enter "None" Enter "Pat" Enter "01-02-75" Enter "Main St 1" Enter "12345" Enter "Oslo" Enter',
  '"555-0101" Enter "555-0102" Enter y "The Pit" Enter "Zed" Enter "Nobody" Enter "555-0199" Enter',
  '"24h" Enter "14400" Enter Y "Void Crew" Enter "Coding" Enter "Because" Enter y wait:10',
  `${dumps('saved')} Space wait:10 Down Enter wait:40 ${dumps('display')} Space wait:10`,
  `Down Enter wait:320 ${dumps('roster')} Esc wait:320`,
  `Down Enter wait:40 ${dumps('help1')} PgDn wait:4 ${dumps('help2')} Enter wait:10`,
].join(' ');
const maxFrames = 4000;

const native = tempDir('native');
assert.equal(runNative(native, script, maxFrames), 124);

await withBrowser(async ({ open }) => {
  const page = await open(`?keys=${encodeURIComponent(script)}&max-frames=${maxFrames}`);
  assert.equal(await until(page, () => window.kovapply.exitCode), 124);
  for (const name of names) {
    for (const ext of ['txt', 'att', 'png']) {
      const file = `${name}.${ext}`;
      const inPage = await page.evaluate((f) => Array.from(window.kovapply.file(f) || []), file);
      const expected = fs.readFileSync(path.join(native, file));
      assert.ok(inPage.length > 0, `${file}: the page wrote no dump`);
      assert.ok(Buffer.from(inPage).equals(expected), `${file} differs from the native run's`);
    }
  }
  assert.ok(Buffer.from(await page.evaluate(() => Array.from(window.kovapply.record()))).equals(
    fs.readFileSync(path.join(native, 'APPLY.KOV'))), 'the record differs from the native run\'s');

  // Ctrl-Break ends the run: the end in words, and the program runs again from its start.
  const broken = await open(`?keys=${encodeURIComponent('wait:60 Ctrl-Break wait:10')}&max-frames=3000`);
  assert.equal(await until(broken, () => window.kovapply.exitCode), 255);
  assert.match(await broken.$eval('#end-text', (e) => e.textContent), /Ctrl-Break \(exit code 255\)/);
  assert.equal(await broken.$eval('#end', (e) => e.hidden), false);
  await broken.click('#run-again');
  assert.equal(await until(broken, () => window.kovapply.runs === 2 && window.kovapply.exitCode), 255);
});
fs.rmSync(native, { recursive: true, force: true });
