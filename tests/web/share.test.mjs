// Keeping and sharing a landscape in Debian's chromium: the address that
// names the view, opening it, copying it, a bad one, the remembered mute, the
// share preview.
//   FL_SITE=build-web/site FL_NATIVE=build/fractal-landscape node --test tests/web/share.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PNG } from 'pngjs';
import {
  OpenPage, WaitForMode, NativeRun, kNative, ExpectCanvas,
} from './harness.mjs';
import { ShareSiteAndBrowser } from './shared_browser.mjs';

let site;
let browser;
ShareSiteAndBrowser((served, launched) => {
  site = served;
  browser = launched;
});

async function FreshContext() {
  const context = await browser.createBrowserContext();
  await context.overridePermissions(site.url.replace(/\/$/, ''),
    ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  return context;
}


const Query = (page) => page.evaluate(() => location.search);

test('an address that names a view opens it without a question, as --view draws it; the address follows the turns and Copy link reopens them', async () => {
  const view = 'seed=4242&g=30&palette=LANDSCAP&view=33,0,11&cycle=0';
  const native = await NativeRun(kNative, ['--view', view, '--keys', '{snap}uk3{snap}'], '');
  assert.equal(native.screens.length, 2);
  // Given in another order, with the page's own option beside it.
  const context = await FreshContext();
  try {
    const { page, errors, open } = await OpenPage(context,
      `${site.url}?palette=LANDSCAP&cycle=0&view=33,0,11&g=30&live=0&seed=4242`);
    await open();
    const entries = await page.evaluate(() => history.length);
    await WaitForMode(page, 'graphics');
    await ExpectCanvas(page, native.screens[0], 'the view the address names');
    assert.equal(await page.$eval('#view', (e) => e.textContent), 'granularity 30, LANDSCAP, seed 4242');
    assert.equal(await Query(page), `?${view}&live=0`, 'the address names the view in the program\'s words');

    await page.keyboard.press('u');
    await page.keyboard.press('k');
    await page.waitForFunction(() => location.search.includes('view=44,11,11'), { timeout: 5000 });
    await page.keyboard.press('3');
    await ExpectCanvas(page, native.screens[1], 'turned and drawn over');
    assert.equal(await page.evaluate(() => history.length), entries, 'the history entry is replaced, not added to');

    await page.click('#copy-link');
    await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '', { timeout: 5000 });
    assert.equal(await page.$eval('#copy-status', (e) => e.textContent), 'Link copied.');
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied, `${site.url}?seed=4242&g=30&palette=LANDSCAP&view=44,11,11&cycle=0&live=0`);

    // Escape: the questions, and a new landscape's view in the address.
    await page.keyboard.press('Escape');
    await WaitForMode(page, 'text');
    await page.keyboard.type('5');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await WaitForMode(page, 'graphics');
    await page.keyboard.press('+');
    await page.waitForFunction(() => /^\?seed=\d+&g=5&palette=VOLCANO&view=0,0,0&cycle=1&live=0$/.test(location.search),
      { timeout: 5000 });
    // The copied link (in a tab of its own; the first one goes to the back) opens the turned view as its first picture.
    const other = await OpenPage(context, copied);
    await other.open();
    await WaitForMode(other.page, 'graphics');
    const reopened = await NativeRun(kNative, ['--view', 'seed=4242&g=30&palette=LANDSCAP&view=44,11,11', '--keys', '{snap}'], '');
    await ExpectCanvas(other.page, reopened.screens[0], 'the copied link\'s first picture');

    assert.deepEqual(errors, []);
    assert.deepEqual(other.errors, []);
  } finally {
    await context.close();
  }
});

test('a bad view in the address is told on the page, which asks the questions instead', async () => {
  const cases = [
    { query: '?seed=1&g=abc&mute=1', why: /g \(the granularity\) "abc" is not a whole number in 0\.\.32767/, left: '?mute=1' },
    { query: '?seed=1&g=3&view=1,2', why: /view "1,2" is not three angles/, left: '' },
    { query: '?seed=1&g=3&palette=NOPE', why: /there is no palette "NOPE" in the page/, left: '' },
  ];
  for (const c of cases) {
    const context = await FreshContext();
    try {
      const { page, errors, open } = await OpenPage(context, `${site.url}${c.query}`);
      await open();
      await WaitForMode(page, 'text');
      await page.waitForFunction(() => !document.getElementById('notice').hidden, { timeout: 5000 });
      assert.match(await page.$eval('#notice', (e) => e.textContent), c.why, c.query);
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'running', c.query);
      assert.equal(await Query(page), c.left, 'the view leaves the address');
      // A clean start: the questions, and a landscape from them.
      await page.keyboard.type('5');
      await page.keyboard.press('Enter');
      await page.keyboard.press('Enter');
      await WaitForMode(page, 'graphics');
      assert.deepEqual(errors, [], c.query);
    } finally {
      await context.close();
    }
  }
});

test('the mute choice is remembered across visits', async () => {
  const context = await FreshContext();
  try {
    const { page, errors, open } = await OpenPage(context, site.url);
    await open();
    // Pressed while the sound is on.
    const State = () => page.$eval('#sound', (b) => b.getAttribute('aria-pressed'));
    assert.equal(await State(), 'true');
    await page.click('#sound');
    assert.equal(await State(), 'false');
    await page.reload({ waitUntil: 'load' });
    assert.equal(await State(), 'false', 'off on the next visit');
    await page.click('#sound');
    await page.reload({ waitUntil: 'load' });
    assert.equal(await State(), 'true', 'and on again after that');
    // The address's ?mute=1 still starts it off, and does not change the choice.
    await page.goto(`${site.url}?mute=1`, { waitUntil: 'load' });
    assert.equal(await State(), 'false');
    await page.goto(site.url, { waitUntil: 'load' });
    assert.equal(await State(), 'true');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the page has a share preview (title, description, a picture the program drew) and says without JavaScript that it needs it', async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setJavaScriptEnabled(false);
    await page.goto(site.url, { waitUntil: 'load' });
    assert.match(await page.$eval('noscript', (e) => e.textContent), /needs JavaScript/);
    const meta = await page.evaluate(() => Object.fromEntries(
      [...document.querySelectorAll('meta[name], meta[property]')]
        .map((m) => [m.getAttribute('name') ?? m.getAttribute('property'), m.content])));
    assert.ok(meta.description.length > 50, 'a description');
    assert.equal(meta['og:title'], 'fractal-landscape');
    assert.ok(meta['og:description']);
    const response = await fetch(new URL(meta['og:image'], site.url));
    assert.equal(response.status, 200);
    const png = PNG.sync.read(Buffer.from(await response.arrayBuffer()));
    assert.deepEqual([png.width, png.height], [Number(meta['og:image:width']), Number(meta['og:image:height'])]);
    // Drawn, not blank: many colours.
    const colours = new Set();
    for (let i = 0; i < png.data.length; i += 4) colours.add(png.data.readUInt32BE(i));
    assert.ok(colours.size > 50, `${colours.size} colours`);
  } finally {
    await context.close();
  }
});
