// Faults found in the page, each with what it does now: sound the browser holds back is
// said and started at the next key; the first-frame figure comes after the frame was
// rendered; the Screenshot button gives the screen as shown and the second the exact
// 720 x 400 frame; Forget and Open ask first, and a half-filled form survives a "no".
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { downloaded, holdKey, pause, runNative, tempDir, typeText, until, withBrowser } from './browser.mjs';

// The width and height a PNG's header gives.
const pngSize = (bytes) => [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];

// A record as the program writes it, for Open.
const native = tempDir('native');
const answers = '"a" Enter '.repeat(9) + 'n n "p" Enter "w" Enter y wait:10 Space wait:10';
assert.equal(runNative(native, `wait:60 Enter wait:40 ${answers}`, 3000), 124);
const recordFile = path.join(native, 'APPLY.KOV');

await withBrowser(async ({ open }) => {
  // Sound held back: the browser keeps the context suspended until it is let go.
  const page = await open('', undefined, (p) => p.evaluateOnNewDocument(() => {
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor(options) { super(options); super.suspend(); }
      resume() { return window.soundAllowed ? super.resume() : Promise.resolve(); }
    };
    // When the first frame is drawn, and when the browser renders frames after it.
    window.drawnAt = null;
    window.renderedAt = [];
    const putImageData = OffscreenCanvasRenderingContext2D.prototype.putImageData;
    OffscreenCanvasRenderingContext2D.prototype.putImageData = function (...args) {
      if (window.drawnAt === null) {
        window.drawnAt = performance.now();
        const each = () => { window.renderedAt.push(performance.now()); if (window.renderedAt.length < 3) requestAnimationFrame(each); };
        requestAnimationFrame(each);
      }
      return putImageData.apply(this, args);
    };
  }));
  await until(page, () => window.kovapply.state === 'waiting');
  const first = await until(page, () => window.kovapply.firstFrameMs !== null && window.renderedAt.length > 0 &&
    { mark: window.kovapply.firstFrameMs, drawn: window.drawnAt, rendered: window.renderedAt[0],
      marked: performance.getEntriesByName('kovapply-first-frame').length });
  assert.ok(first.mark >= first.rendered && first.rendered > first.drawn,
            `the first frame was marked before it was rendered: ${JSON.stringify(first)}`);
  assert.equal(first.marked, 1);

  await page.mouse.click(300, 300);
  await until(page, () => window.kovapply.messages.some((m) => m.includes('has not let the sound start')));
  await page.evaluate(() => { window.soundAllowed = true; });
  await holdKey(page, 'ArrowDown', 'ArrowDown');
  await until(page, () => window.kovapply.messages.includes('The sound is on.'));
  await until(page, () => window.kovapply.audio.started, null, 5000);

  // Screenshots: as shown (the canvas's own pixels), and the exact frame.
  const downloads = tempDir('shots');
  const canvas = await page.evaluate(() => {
    const box = document.querySelector('#screen').getBoundingClientRect();
    return [Math.round(box.width * devicePixelRatio), Math.round(box.height * devicePixelRatio)];
  });
  assert.deepEqual(pngSize((await downloaded(page, downloads, '#screenshot')).bytes), canvas);
  const exact = (await downloaded(page, downloads, '#screenshot-exact')).bytes;
  assert.deepEqual(pngSize(exact), [720, 400]);
  fs.rmSync(downloads, { recursive: true, force: true });

  // Forget and Open ask first; "no" (Cancel, Escape) leaves the form being typed into.
  await holdKey(page, 'ArrowUp', 'ArrowUp');
  await pause(200);
  await holdKey(page, 'Enter', 'Enter');
  await until(page, () => window.kovapply.dump('text').includes('Everything Correct'));
  await pause(300);
  await typeText(page, 'Zed');
  const typed = () => page.evaluate(() => window.kovapply.runs === 1 && window.kovapply.dump('text').includes('Handle: Zed'));
  await until(page, () => window.kovapply.dump('text').includes('Handle: Zed'));
  const asking = () => page.$eval('#ask', (d) => d.open && document.querySelector('#ask-text').textContent);
  await page.click('#forget');
  assert.match(await asking(), /Forget the APPLY\.KOV kept in this browser\? .*not confirmed is lost/);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'ask-no', 'Cancel has not the focus');
  await page.keyboard.press('Escape');
  assert.equal(await asking(), false);
  assert.ok(await typed(), 'Escape in the question restarted the program');
  const input = await page.$('#open-file');
  await input.uploadFile(recordFile);
  assert.match(await until(page, () => document.querySelector('#ask').open && document.querySelector('#ask-text').textContent),
               /Open APPLY\.KOV\? It replaces/);
  await page.click('#ask-no');
  assert.ok(await typed(), 'Cancel restarted the program');
  await input.uploadFile(recordFile);
  await until(page, () => document.querySelector('#ask').open);
  await page.click('#ask-yes');
  await until(page, () => window.kovapply.runs === 2);
  const stored = await until(page, async () => { const r = await window.kovapply.storedRecord(); return r && Array.from(r); });
  assert.ok(Buffer.from(stored).equals(fs.readFileSync(recordFile)), 'Open did not keep the opened record');
  await page.click('#forget');
  await page.click('#ask-yes');
  await until(page, () => window.kovapply.runs === 3);
  assert.equal(await page.evaluate(() => window.kovapply.storedRecord()), null);
});
fs.rmSync(native, { recursive: true, force: true });
