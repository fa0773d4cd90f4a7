// The page's controls in Debian's chromium, after the first minute: the same
// controls for a view however it was reached, the question after any
// answer, every control clear of the picture and reachable at every size,
// the pad's words and its help, the address after cycling and after Escape,
// and notices (the end of a run in words: page.test.mjs).
//   FL_SITE=build-web/site FL_NATIVE=build/fractal-landscape node --test tests/web/controls.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  WaitForMode, WaitForLine, Box, Tap, NativeRun, ExpectCanvas, CanvasPixels, kDesktop, kPhone,
  kPhoneLandscape, kNative,
  kPrompt, kPalettePrompt,
} from './harness.mjs';
import { ShareSiteAndBrowser } from './shared_browser.mjs';

const kSeed = 4242;

let site;
let browser;
const Open = ShareSiteAndBrowser((served, launched) => {
  site = served;
  browser = launched;
});

async function Answer(page, ...answers) {
  for (const answer of answers) {
    await page.keyboard.type(answer);
    await page.keyboard.press('Enter');
  }
}

// What the page offers now: each control shown, and whether it can be used.
// Shown: laid out, visible and not inside the see-through holder of the
// answer field that a desktop keeps for a tap on the monitor.
function Controls(page) {
  return page.evaluate(() => {
    const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden' &&
      getComputedStyle(document.getElementById('side')).opacity !== '0';
    const all = [...document.querySelectorAll('#app button, #app input, #app select')].filter(shown);
    return all.map((e) => `${e.id || e.dataset.key}${e.disabled ? ' (disabled)' : ''}`);
  });
}

test('a view reached by answering, by its address, by a reload and as the installed app has the same controls: the pad, no answer field', async () => {
  const padKeys = ['u', 'n', 'h', 'k', '9', '0', 'r', '3', 'c', '+', '-', '[', ']', '2', ',', '.', 'Escape'];
  for (const viewport of [kPhone, kPhoneLandscape]) {
    const what = `${viewport.width} x ${viewport.height}`;
    const answered = await Open(`?seed=${kSeed}`, { viewport });
    try {
      await WaitForMode(answered.page, 'text');
      await Answer(answered.page, '30', '');
      await WaitForMode(answered.page, 'graphics');
      const controls = await Controls(answered.page);
      for (const key of padKeys) assert.ok(controls.includes(key), `${what}: the pad's ${key}`);
      assert.ok(!controls.includes('line'), `${what}: no answer field in the view`);
      await answered.page.waitForFunction(() => location.search.includes('view='), { timeout: 5000 });
      const link = answered.page.url();

      const ways = [
        ['its address', async () => Open(link.slice(site.url.length), { viewport })],
        ['a reload', async () => {
          await answered.page.reload({ waitUntil: 'load' });
          return answered;
        }],
        // The installed app opens the manifest's start address.
        ['the installed app', async () => {
          const manifest = await (await fetch(new URL('manifest.webmanifest', site.url))).json();
          const app = await Open(new URL(manifest.start_url, site.url).href.slice(site.url.length), { viewport });
          await WaitForMode(app.page, 'text');
          await Answer(app.page, '30', '');
          return app;
        }],
      ];
      for (const [way, reach] of ways) {
        const reached = await reach();
        try {
          await WaitForMode(reached.page, 'graphics');
          assert.deepEqual(await Controls(reached.page), controls, `${what}: the controls of a view reached by ${way}`);
          assert.deepEqual(reached.errors, [], way);
        } finally {
          if (reached !== answered) await reached.close();
        }
      }
      // And a pad key acts there: the view's picture as "u" and "r" draw it.
      const native = await NativeRun(kNative, ['--view', link.split('?')[1].replace(/&(live|mute)=[^&]*/g, ''),
        '--keys', 'ur{snap}'], '');
      await Tap(answered.page, '#pad button[data-key="u"]');
      await ExpectCanvas(answered.page, native.screens[0], `${what}: the pad after a reload`);
    } finally {
      await answered.close();
    }
  }
});

test('the question takes text after an empty, a refused and a repeated answer, and a tap at it always opens the keyboard', async () => {
  const native = await NativeRun(kNative, ['--seed', String(kSeed), '--keys', '{snap}'], '\n30\nnosuch\n\n5\n\n');
  const { page, errors, close } = await Open(`?seed=${kSeed}`, { viewport: kPhone });
  try {
    await WaitForMode(page, 'text');
    await WaitForLine(page, kPrompt);
    // Each answer typed as a phone's keyboard types it, then Go; the field
    // is left unfocused in between, so that only a tap opens it again.
    const TapAndType = async (text, inputMode, where) => {
      await page.evaluate(() => document.activeElement?.blur());
      await Tap(page, where);
      assert.deepEqual(await page.evaluate(() => [document.activeElement.id, document.activeElement.inputMode]),
        ['line', inputMode], `a tap at ${where} before "${text}"`);
      assert.equal(await page.$$eval('#pad button:not([disabled])', (b) => b.length), 0, 'no pad at a question');
      for (const c of text) await page.keyboard.sendCharacter(c);
      await page.$eval('#answer', (form) => form.requestSubmit());
    };
    await TapAndType('', 'numeric', '#monitor');  // empty: the question waits on the next line
    await TapAndType('30', 'numeric', '#monitor');
    await WaitForLine(page, '30');
    await WaitForLine(page, kPalettePrompt);
    await TapAndType('nosuch', 'text', '#lines');  // refused: both questions again
    await page.waitForFunction(() => document.getElementById('lines').innerText.includes('there is no palette'),
      { timeout: 10000 });
    await TapAndType('', 'numeric', '#lines');  // empty again, at the question asked again
    await TapAndType('5', 'numeric', '#monitor');
    await WaitForLine(page, kPalettePrompt);
    await TapAndType('', 'text', '#monitor');
    await WaitForMode(page, 'graphics');
    await ExpectCanvas(page, native.screens[0], 'the view of those answers');
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

// Sizes from a small phone up, either way round, and desktops.
const kTouch = { deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const kSizes = [
  { ...kTouch, width: 320, height: 480 }, { ...kTouch, width: 480, height: 320, isLandscape: true },
  { ...kTouch, width: 320, height: 568 }, { ...kTouch, width: 568, height: 320, isLandscape: true },
  kPhone, kPhoneLandscape,
  { ...kTouch, width: 768, height: 1024 }, { ...kTouch, width: 1024, height: 768, isLandscape: true },
  { width: 320, height: 480, deviceScaleFactor: 1 }, kDesktop,
];

// Every control shown, brought into view as a person would (its panel
// scrolled): not over the monitor, inside the window, and the one a tap at
// its middle reaches.
function ControlsAgainstTheMonitor(page) {
  return page.evaluate(() => {
    const problems = [];
    const inside = (r) => r.left >= 0 && r.top >= 0 && r.right <= innerWidth + 0.5 && r.bottom <= innerHeight + 0.5;
    const monitor = document.getElementById('monitor').getBoundingClientRect();
    if (!inside(monitor)) problems.push(`the monitor ${JSON.stringify(monitor)} is not all in the window`);
    const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden' &&
      !(document.getElementById('side').contains(e) && getComputedStyle(document.getElementById('side')).opacity === '0');
    for (const e of document.querySelectorAll('#app button, #app input, #app select')) {
      if (!shown(e)) continue;
      e.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      // The page itself never scrolls: only a panel that scrolls on its own.
      if (scrollX !== 0 || scrollY !== 0 || document.body.scrollTop !== 0 || document.getElementById('app').scrollTop !== 0) {
        problems.push(`${e.id || e.dataset.key} is reached only by scrolling the page`);
        scrollTo(0, 0);
        document.body.scrollTop = 0;
        document.getElementById('app').scrollTop = 0;
      }
      const r = e.getBoundingClientRect();
      const name = e.id || e.dataset.key;
      const m = document.getElementById('monitor').getBoundingClientRect();
      if (r.left < m.right && r.right > m.left && r.top < m.bottom && r.bottom > m.top) {
        problems.push(`${name} lies over the monitor`);
      }
      if (!inside(r)) problems.push(`${name} is out of the window: ${JSON.stringify(r)}`);
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      if (hit !== e && !e.contains(hit)) problems.push(`${name} is covered by ${hit?.id || hit?.tagName}`);
    }
    return problems;
  });
}

test('no control lies over the picture at any size from 320 x 480 up, either way round; every control can be reached; at the questions the view\'s buttons give their room to the panel', async () => {
  for (const viewport of kSizes) {
    const what = `${viewport.width} x ${viewport.height}${viewport.hasTouch ? ' touch' : ''}`;
    const { page, errors, close } = await Open(`?seed=${kSeed}`, { viewport });
    try {
      await WaitForMode(page, 'text');
      assert.deepEqual(await ControlsAgainstTheMonitor(page), [], `${what} at the questions`);
      if (viewport.hasTouch) {
        const atQuestion = await Controls(page);
        for (const id of ['save-picture', 'save-models', 'large-save', 'copy-link']) {
          assert.ok(!atQuestion.some((c) => c.startsWith(id)), `${what}: ${id} at the questions`);
        }
        // The question and its field in sight without scrolling.
        await page.$eval('#controls', (e) => e.scrollTo(0, 0));
        const field = await Box(page, '#line');
        assert.ok(field.bottom <= viewport.height && field.top >= 0, `${what}: the field in sight`);
      }
      await Answer(page, '30', '');
      await WaitForMode(page, 'graphics');
      if (!viewport.hasTouch) {
        await page.click('#buttons');
        // The monitor takes the box the new layout gives it, before the next paint.
        await page.waitForFunction(() => {
          const [m, s] = ['monitor', 'stage'].map((id) => document.getElementById(id).getBoundingClientRect());
          return m.right <= s.right + 0.5 && m.bottom <= s.bottom + 0.5;
        }, { timeout: 5000 });
      }
      assert.deepEqual(await ControlsAgainstTheMonitor(page), [], `${what} in the view`);
      // What Record makes stays beside Record, however the row breaks.
      const [format, record] = [await Box(page, '#record-format'), await Box(page, '#record')];
      assert.ok(Math.abs(format.y + format.height / 2 - (record.y + record.height / 2)) < 2 &&
        record.left >= format.right, `${what}: the recording's choice is not beside Record`);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  }
});

test('the pad says what each key does in the help\'s words, the key small beside; its turning buttons draw each step at once; the help opens by touch', async () => {
  const native = await NativeRun(kNative, ['--seed', String(kSeed), '--keys', 'ur{snap}kr{snap}9r{snap}+'], '30\n\n');
  const { page, errors, close } = await Open(`?seed=${kSeed}`, { viewport: kPhone });
  try {
    await WaitForMode(page, 'text');
    await Answer(page, '30', '');
    await WaitForMode(page, 'graphics');
    const help = await page.$$eval('#keys [data-key]', (all) => all.map((e) => ({
      key: e.dataset.key, words: e.firstChild.textContent.trim(), face: e.querySelector('kbd').textContent,
    })));
    const pad = await page.$$eval('#pad button', (all) => all.map((b) => ({
      key: b.dataset.key, words: b.querySelector('span').textContent, face: b.querySelector('kbd').textContent,
      faceSmaller: parseFloat(getComputedStyle(b.querySelector('kbd')).fontSize) <
        parseFloat(getComputedStyle(b.querySelector('span')).fontSize),
    })));
    assert.deepEqual(pad.map(({ key, words, face }) => ({ key, words, face })), help);
    for (const b of pad) {
      assert.ok(b.words.length >= 4 && b.faceSmaller, JSON.stringify(b));
      assert.notEqual(b.words, b.face, `${b.key} says more than its key`);
    }

    // Each turn drawn as it is tapped, with no "r".
    await Tap(page, '#pad button[data-key="u"]');
    await ExpectCanvas(page, native.screens[0], 'u tapped');
    await Tap(page, '#pad button[data-key="k"]');
    await ExpectCanvas(page, native.screens[1], 'k tapped');
    await Tap(page, '#pad button[data-key="9"]');
    await ExpectCanvas(page, native.screens[2], '9 tapped');

    assert.equal(await page.$eval('#keys', (e) => e.getClientRects().length), 0, 'the help waits behind its button');
    await Tap(page, '#help-button');
    assert.equal(await page.$eval('#help-button', (b) => b.getAttribute('aria-expanded')), 'true');
    await page.$eval('#keys', (e) => e.scrollIntoView({ block: 'nearest' }));
    const shown = await Box(page, '#keys');
    assert.ok(shown.height > 40 && shown.bottom <= kPhone.height, `the help in sight: ${JSON.stringify(shown)}`);
    assert.match(await page.$eval('#keys', (e) => e.innerText), /tilt.*u[\s\S]*drag the picture/);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test('the address keeps the colours as shown after cycling, and drops the view when the questions come back', async () => {
  const { page, errors, close } = await Open(`?seed=${kSeed}&mute=1`);
  try {
    await WaitForMode(page, 'text');
    await Answer(page, '30', '');
    await WaitForMode(page, 'graphics');
    for (const key of '+++') await page.keyboard.press(key);
    await page.waitForFunction(() => location.search.includes('cycle=3'), { timeout: 5000 });
    for (const key of '---') await page.keyboard.press(key);
    await page.waitForFunction(() => /cycle=0(&shift=\d+)?(&|$)/.test(location.search), { timeout: 5000 });
    const link = page.url();
    const shown = await CanvasPixels(page);
    const reopened = await Open(link.slice(site.url.length));
    try {
      await WaitForMode(reopened.page, 'graphics');
      await ExpectCanvas(reopened.page, shown, 'the link reopens the colours as they were shown');
      assert.deepEqual(reopened.errors, []);
    } finally {
      await reopened.close();
    }

    await page.keyboard.press('Escape');
    await WaitForMode(page, 'text');
    await page.waitForFunction((s) => location.search === s, { timeout: 5000 }, `?seed=${kSeed}&mute=1`);
    await page.reload({ waitUntil: 'load' });
    await WaitForMode(page, 'text');
    await WaitForLine(page, kPrompt);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test('a long notice wraps inside the page and never resizes the monitor', async () => {
  for (const viewport of [kPhone, kPhoneLandscape, kDesktop, { width: 320, height: 480, deviceScaleFactor: 1 }]) {
    const what = `${viewport.width} x ${viewport.height}`;
    const plain = await Open(`?seed=${kSeed}`, { viewport });
    let monitor;
    try {
      await WaitForMode(plain.page, 'text');
      monitor = await Box(plain.page, '#monitor');
    } finally {
      await plain.close();
    }
    const { page, errors, close } = await Open('?seed=1&g=3&palette=NOPE', { viewport });
    try {
      await WaitForMode(page, 'text');
      await page.waitForFunction(() => !document.getElementById('notice').hidden, { timeout: 5000 });
      assert.deepEqual(await Box(page, '#monitor'), monitor, `${what}: the monitor keeps its size`);
      const notice = await page.$eval('#notice', (e) => {
        e.scrollIntoView({ block: 'nearest' });
        const r = e.getBoundingClientRect();
        return { wraps: e.scrollWidth <= e.clientWidth, inside: r.left >= 0 && r.right <= innerWidth && r.bottom <= innerHeight,
          text: e.textContent, height: r.height };
      });
      assert.ok(notice.wraps && notice.inside && notice.height > 0, `${what}: ${JSON.stringify(notice)}`);
      assert.match(notice.text, /no palette "NOPE"/);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  }
});
