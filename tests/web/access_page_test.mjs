// The page for a person who does not see the screen, one with only a keyboard and one on a
// phone, with real key events and touches: chromium's accessibility tree holds the menu's
// items, the chosen one, the form's question and the typed value as they change; the
// documented way out (Ctrl+Shift+Enter) reaches the buttons and Tab goes on among them;
// Enter or Space on a button acts on the button only; axe-core finds no WCAG 2.1 A or AA
// violation at the menu, in the form and at the end, nor Lighthouse's accessibility and
// best-practices audits on the page; a tap brings up the phone's keyboard, and every
// target is 44 px or more. The way out in firefox-esr too, where it is installed.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { accessibleText, hasFirefox, holdKey, modules, pause, toTheMenu, typeText, until, withBrowser } from './browser.mjs';

const require = createRequire(path.join(path.resolve(modules), 'package.json'));
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

async function noAxeViolations(page, where) {
  await page.evaluate(axeSource);
  const result = await page.evaluate(() => window.axe.run(document, {
    runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] } }));
  const found = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  assert.deepEqual(found, [], `axe-core at ${where}`);
  assert.ok(result.passes.length > 10, `axe-core ran no checks at ${where}`);
}

// Waits until the accessibility tree holds text (a string or a pattern); returns the tree.
async function treeHolds(page, text, timeoutMs = 8000) {
  let tree = '';
  for (const start = Date.now(); Date.now() - start < timeoutMs; await pause(150)) {
    tree = await accessibleText(page);
    if (typeof text === 'string' ? tree.includes(text) : text.test(tree)) return tree;
  }
  assert.fail(`the accessibility tree never held ${text}:\n${tree}`);
}

const focused = (page) => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
const switchKeys = (page) => page.keyboard.down('Control').then(() => page.keyboard.down('Shift'))
  .then(() => page.keyboard.press('Enter')).then(() => page.keyboard.up('Shift')).then(() => page.keyboard.up('Control'));

// From the screen to the buttons and back, and a button's keys are the button's.
async function wayOut(page) {
  assert.equal(await focused(page), 'screen-box', 'the screen has not the focus when the page opens');
  await switchKeys(page);
  assert.equal(await focused(page), 'fullscreen', 'Ctrl+Shift+Enter did not reach the first button');
  // The menu's items and which is chosen (the ticker and the meters around them move).
  const items = () => page.evaluate(() => window.kovapply.dump('attrs').split('\n').slice(12, 17)
    .map((row) => row.slice(2 * 20, 2 * 60)).join('\n'));
  const menu = await items();
  for (let i = 0; i < 4; i++) await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'mute', 'Tab did not go on among the buttons');
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#mute', (e) => e.textContent), 'Sound on');
  await page.keyboard.press(' ');
  assert.equal(await page.$eval('#mute', (e) => e.textContent), 'Mute');
  await pause(500);
  assert.equal(await items(), menu, 'a key on a button reached the program');
  assert.ok((await page.evaluate(() => window.kovapply.dump('text'))).includes('APPLY F0R'), 'Enter on a button opened the form');
  await page.keyboard.down('Shift');
  for (let i = 0; i < 4; i++) await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.equal(await focused(page), 'screen-box', 'Shift+Tab from the first button did not come back to the screen');
  await switchKeys(page);
  await switchKeys(page);
  assert.equal(await focused(page), 'screen-box', 'Ctrl+Shift+Enter on a button did not come back to the screen');
}

await withBrowser(async ({ browser, url, open }) => {
  const page = await open();
  await until(page, () => window.kovapply.state === 'waiting');
  await treeHolds(page, 'press a key or click to start');
  await page.mouse.click(300, 300);
  await until(page, () => window.kovapply.dump('text').includes('APPLY F0R'));

  // The menu: its items as words, the chosen one and its place.
  await treeHolds(page, 'APPLY FOR "KOV", 1 of 5');
  const tree = await treeHolds(page, 'GET THE FUCK OUT!');
  for (const item of ['SHOW CURRENT APPLY', 'DISTRO SITES & MEMBERS', 'HELP ME!']) assert.ok(tree.includes(item), item);
  assert.doesNotMatch(tree, /FiLL iN|~/, 'the ticker or the meters are in the tree');
  await noAxeViolations(page, 'the menu');
  await wayOut(page);
  await holdKey(page, 'ArrowDown', 'ArrowDown');
  await treeHolds(page, 'SHOW CURRENT APPLY, 2 of 5');
  assert.match(await until(page, () => document.querySelector('#reader-news').textContent.includes('2 of 5') &&
                                       document.querySelector('#reader-news').textContent), /SHOW CURRENT APPLY, 2 of 5/);
  await holdKey(page, 'ArrowUp', 'ArrowUp');
  await treeHolds(page, 'APPLY FOR "KOV", 1 of 5');

  // The form: the question, then the value as it is typed, then the next question.
  await holdKey(page, 'Enter', 'Enter');
  await treeHolds(page, 'Handle: blank');
  await until(page, () => document.querySelector('#reader-news').textContent === 'Handle: blank');
  await typeText(page, 'Zed');
  await treeHolds(page, 'Handle: Zed');
  assert.equal(await until(page, () => document.querySelector('#reader-news').textContent === 'Zed' && 'Zed'), 'Zed');
  await holdKey(page, 'Enter', 'Enter');
  await treeHolds(page, 'Affils: blank');
  await noAxeViolations(page, 'the form');
  // Ctrl+Shift+Space says the whole screen, the form's labels and the typed value with it.
  await page.keyboard.down('Control');
  await page.keyboard.down('Shift');
  await page.keyboard.press(' ');
  await page.keyboard.up('Shift');
  await page.keyboard.up('Control');
  const whole = await until(page, () => document.querySelector('#reader-news').textContent.includes('Everything Correct') &&
                                        document.querySelector('#reader-news').textContent);
  assert.match(whole, /Handle: Zed.*Affils:.*Current Age: MM\/DD\/YY.*Affils: blank/s);

  // The end (the menu's last item), with its words in the tree.
  const end = await open();
  await toTheMenu(end);
  await pause(300);
  for (let i = 0; i < 4; i++) await holdKey(end, 'ArrowDown', 'ArrowDown');
  await holdKey(end, 'Enter', 'Enter');
  await until(end, () => window.kovapply.state === 'ended', null, 30000);
  await treeHolds(end, 'The program has ended (exit code 0).');
  await noAxeViolations(end, 'the end');
  await end.close();

  // Lighthouse's audits of the page as it opens, over the same browser.
  const { default: lighthouse } = await import(require.resolve('lighthouse'));
  const port = Number(new URL(browser.wsEndpoint()).port);
  const result = await lighthouse(url, { port, output: 'json', logLevel: 'error', formFactor: 'desktop',
    screenEmulation: { disabled: true }, throttlingMethod: 'provided', onlyCategories: ['accessibility', 'best-practices'] });
  const failed = Object.values(result.lhr.audits)
    .filter((a) => a.score !== null && a.score < 1 && ['binary', 'numeric'].includes(a.scoreDisplayMode))
    .map((a) => `${a.id}: ${a.title}`);
  assert.deepEqual(failed, [], 'Lighthouse');
  for (const category of ['accessibility', 'best-practices']) assert.equal(result.lhr.categories[category].score, 1, category);

  // A phone: a tap on the screen focuses the soft keyboard's input (so the keyboard comes up),
  // the keys under the screen are shown, and no target is under 44 px.
  const phone = await browser.newPage();
  await phone.emulate({ viewport: { width: 412, height: 860, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
                        userAgent: await browser.userAgent() });
  await phone.goto(url);
  await until(phone, () => window.kovapply.state === 'waiting');
  await phone.touchscreen.tap(200, 150);
  await until(phone, () => window.kovapply.state === 'running');
  await pause(300);
  assert.equal(await focused(phone), 'soft-keyboard', 'a tap on the screen did not leave the focus on the keyboard\'s input');
  const small = await phone.evaluate(() => Array.from(document.querySelectorAll('button, summary'))
    .filter((b) => b.offsetParent !== null)
    .map((b) => ({ id: b.id || b.textContent, box: b.getBoundingClientRect() }))
    .filter(({ box }) => box.width < 44 || box.height < 44).map(({ id, box }) => `${id} ${box.width}x${box.height}`));
  assert.deepEqual(small, [], 'targets under 44 px');
  assert.equal(await phone.$eval('#soft-keys', (e) => e.hidden), false, 'no keys under the screen on a phone');
  // What the soft keyboard types reaches the program.
  await phone.keyboard.sendCharacter('x');
  await pause(200);
  assert.equal(await phone.$eval('#soft-keyboard', (e) => e.value), ' ');
  if (process.env.KOV_SHOTS) await phone.screenshot({ path: process.env.KOV_SHOTS + '/phone.png' });
}, ['--autoplay-policy=no-user-gesture-required']);

if (hasFirefox) {
  await withBrowser(async ({ open }) => {
    const page = await open();
    await toTheMenu(page);
    await pause(1500);
    await wayOut(page);
  }, [], [], { inFirefox: true });
} else {
  console.log('firefox-esr is not installed: the way out is tested in chromium only');
}
