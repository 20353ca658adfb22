// index.html?keys=SCRIPT is the headless front end in the page: the menu, the form, the
// display, the roster's top and both help pages give the same text, attribute and PNG
// dumps as the native `kovapply --headless` run of the same script, byte for byte (the
// menu and the form in firefox-esr too, where it is installed); a run ends as the native
// one does (74 for a dump that could not be written; at its frame limit with its last
// screen kept); and a run that ends shows its end in words with a button that runs the
// program again.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { hasFirefox, litPixels, runNative, tempDir, until, withBrowser } from './browser.mjs';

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

  // A dump that cannot be written: 74, as natively, said in words.
  const unwritable = 'wait:60 text:no-such-folder/menu.txt wait:10';
  assert.equal(runNative(native, unwritable, 300), 74);
  const failed = await open(`?keys=${encodeURIComponent(unwritable)}&max-frames=300`);
  assert.equal(await until(failed, () => window.kovapply.exitCode), 74);
  assert.match(await failed.$eval('#end-text', (e) => e.textContent), /output file could not be written \(exit code 74\)/);
  assert.ok(await failed.evaluate(() => window.kovapply.messages.some((m) => m.includes('cannot write no-such-folder/menu.txt'))));

  // The frame limit: the last screen stays, as the native run's end dump has it.
  assert.equal(runNative(native, 'wait:10', 250, ['--dump-text', 'limit.txt']), 124);
  const limited = await open(`?keys=wait:10&max-frames=250`);
  assert.equal(await until(limited, () => window.kovapply.exitCode), 124);
  assert.equal(await limited.evaluate(() => window.kovapply.dump('text')), fs.readFileSync(path.join(native, 'limit.txt'), 'utf8'));
  assert.ok(await litPixels(limited) > 10000, 'the last screen is not on the canvas');

  // Ctrl-Break ends the run: the end in words, and the program runs again from its start.
  const broken = await open(`?keys=${encodeURIComponent('wait:60 Ctrl-Break wait:10')}&max-frames=3000`);
  assert.equal(await until(broken, () => window.kovapply.exitCode), 255);
  assert.match(await broken.$eval('#end-text', (e) => e.textContent), /Ctrl-Break \(exit code 255\)/);
  assert.equal(await broken.$eval('#end', (e) => e.hidden), false);
  await broken.click('#run-again');
  assert.equal(await until(broken, () => window.kovapply.runs === 2 && window.kovapply.exitCode), 255);
});

if (hasFirefox) {
  await withBrowser(async ({ open }) => {
    const short = `wait:60 ${dumps('menu')} Enter wait:40 ${dumps('form')}`;
    const page = await open(`?keys=${encodeURIComponent(short)}&max-frames=200`);
    assert.equal(await until(page, () => window.kovapply.exitCode, null, 60000), 124);
    assert.equal(runNative(native, short, 200), 124);
    for (const file of ['menu.txt', 'menu.att', 'menu.png', 'form.txt', 'form.att', 'form.png']) {
      const inPage = await page.evaluate((f) => Array.from(window.kovapply.file(f) || []), file);
      assert.ok(Buffer.from(inPage).equals(fs.readFileSync(path.join(native, file))), `${file} differs in firefox-esr`);
    }
  }, [], [], { inFirefox: true });
} else {
  console.log('firefox-esr is not installed: the key script page is tested in chromium only');
}
fs.rmSync(native, { recursive: true, force: true });
