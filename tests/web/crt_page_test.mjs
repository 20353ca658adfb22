// The page's CRT look in headless chromium (WebGL 2 through SwiftShader): the Scaling
// button goes on to it; what its canvas shows is held to the look's formula (crt_check, as
// the window's is) at a screen's pixel density of 1 and of 2; too small for its lines it
// says so and the sharp look is shown; the screenshot button saves the look as shown.
// Without WebGL 2 the look is refused with a message, the page goes on with the look it
// had, and the button passes the CRT by after that.
//   node crt_page_test.mjs PAGE_DIR KOVAPPLY_BINARY NODE_MODULES_PARENT CRT_CHECK
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { downloaded, pause, runNative, tempDir, toTheMenu, until, withBrowser } from './browser.mjs';

const crtCheck = process.argv[5];
assert.ok(crtCheck, 'no crt_check given');
const dir = tempDir('crt');

// What moves on the menu: its frames over half a minute of a headless run (crt_check
// compares only what stands still).
let keys = 'wait:300';
for (let i = 0; i < 200; i++) keys += ` png:menu-${String(i).padStart(3, '0')}.png wait:10`;
assert.equal(runNative(dir, keys, 2400), 124);
const menu = fs.readdirSync(dir).filter((f) => f.startsWith('menu-')).map((f) => path.join(dir, f));

// Bytes in the page to base64 there, as the protocol carries strings.
const base64 = (bytes) => {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text);
};
let files = 0;
async function frame(page) {
  const name = path.join(dir, `frame-${files++}.png`);
  const png = await page.evaluate(`(${base64})(window.kovapply.dump('png'))`);
  fs.writeFileSync(name, Buffer.from(png, 'base64'));
  return name;
}
async function frames(page) {
  const names = [];
  for (let i = 0; i < 3; i++) {
    names.push(await frame(page));
    await pause(100);
  }
  return names;
}

// The look's canvas as a PPM, the exact frames around it, and crt_check on them.
async function holdToTheLook(page) {
  const before = await frames(page);
  const shown = await page.evaluate(`(() => { const p = window.kovCrt.pixels();
    return { width: p.width, height: p.height, rgba: (${base64})(p.rgba) }; })()`);
  const after = await frames(page);
  const rgba = Buffer.from(shown.rgba, 'base64');
  const rgb = Buffer.alloc(shown.width * shown.height * 3);
  for (let i = 0; i < shown.width * shown.height; i++) rgba.copy(rgb, i * 3, i * 4, i * 4 + 3);
  const picture = path.join(dir, `crt-${shown.width}x${shown.height}.ppm`);
  fs.writeFileSync(picture, Buffer.concat([Buffer.from(`P6\n${shown.width} ${shown.height}\n255\n`), rgb]));
  try {
    console.log(execFileSync(crtCheck, ['crt', picture, ...before, ...after, ...menu], { encoding: 'utf8' }).trim());
  } catch (error) {
    assert.fail(`the page's CRT look: ${error.stderr || error.message}`);
  }
  return shown;
}

async function clickScaling(page, expected) {
  await page.click('#scaling');
  assert.equal(await page.$eval('#scaling', (b) => b.textContent), 'Scaling: ' + expected);
}

await withBrowser(async ({ open }) => {
  const page = await open('', { width: 1000, height: 900 });
  await toTheMenu(page);
  for (const scaling of ['smooth', 'whole multiples', 'CRT']) await clickScaling(page, scaling);
  assert.ok(await until(page, () => window.kovCrt.shown), 'the look does not show');
  assert.ok(await page.$eval('#screen', (c) => c.hidden), 'the 2D canvas still shows');
  await pause(300);
  const first = await holdToTheLook(page);

  // A screen of twice the density: the look at its own pixels.
  await page.setViewport({ width: 900, height: 800, deviceScaleFactor: 2 });
  await until(page, (width) => document.getElementById('crt-screen').width > width * 1.5, first.width);
  await pause(300);
  const second = await holdToTheLook(page);
  const cssWidth = await page.$eval('#crt-screen', (c) => c.getBoundingClientRect().width);
  assert.ok(Math.abs(second.width - 2 * cssWidth) <= 1, `${second.width} pixels for ${cssWidth} CSS pixels`);

  // The screenshot button saves the look as shown, at its size.
  const downloads = tempDir('crt-downloads');
  const { name, bytes: png } = await downloaded(page, downloads, '#screenshot');
  assert.match(name, /\.png$/, 'no screenshot');
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [second.width, second.height]);
  fs.rmSync(downloads, { recursive: true, force: true });

  // Too small for the 400 lines: said once, and the sharp look shown on the page's canvas.
  await page.setViewport({ width: 700, height: 560, deviceScaleFactor: 1 });
  const note = await until(page, () => window.kovapply.messages.find((m) => m.includes('CRT look needs')));
  assert.match(note, /needs 600 pixels of height for its 400 lines: the sharp look is shown/);
  assert.ok(!(await page.evaluate(() => window.kovCrt.shown)), 'the look shows where its lines do not fit');
  assert.ok(!(await page.$eval('#screen', (c) => c.hidden)), 'the 2D canvas does not show');
  assert.equal(await page.$eval('#scaling', (b) => b.textContent), 'Scaling: CRT');
  await clickScaling(page, 'sharp');
  await page.close();

  // Without WebGL 2: refused, said; the look stays, and the next click passes the CRT by.
  const bare = await open('', { width: 1000, height: 900 }, (p) => p.evaluateOnNewDocument(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
    };
  }));
  await toTheMenu(bare);
  for (const scaling of ['smooth', 'whole multiples']) await clickScaling(bare, scaling);
  await bare.click('#scaling');
  assert.equal(await until(bare, () => window.kovapply.messages.find((m) => m.startsWith('No CRT look'))),
               'No CRT look: this browser has no WebGL 2.');
  assert.equal(await bare.$eval('#scaling', (b) => b.textContent), 'Scaling: whole multiples');
  await clickScaling(bare, 'sharp');
  await pause(300);
  assert.ok((await bare.evaluate(() => window.kovapply.dump('text'))).includes('APPLY F0R'), 'the page stopped');
  assert.equal(await bare.evaluate(() => window.kovapply.state), 'running');
}, ['--autoplay-policy=no-user-gesture-required']);
fs.rmSync(dir, { recursive: true, force: true });
