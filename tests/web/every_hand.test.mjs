// The page in every hand, in Debian's chromium: a phone's touch and virtual
// keyboard (puppeteer's mobile emulation) and a desktop's keyboard and
// mouse; the browser's own keys; assistive technology; starts that go
// wrong; the screen's pixels at any size; a hidden page.
//   FL_SITE=build-web/site FL_NATIVE=build/fractal-landscape node --test tests/web/every_hand.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { PNG } from 'pngjs';
import {
  ServeSite, FreshPage, CanvasPixels, WaitForMode, NativeRun, ExpectCanvas, ScreenLines,
  InstrumentAudio, WaitForLine, Box, Tap, kDesktop, kPhone, kPhoneLandscape, kSite, kNative,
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

const Pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function NoSidewaysScroll(page, what) {
  const [scrollWidth, clientWidth] = await page.evaluate(() =>
    [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
  assert.ok(scrollWidth <= clientWidth, `${what}: the page is ${scrollWidth} wide in ${clientWidth}`);
}

// The catalogue's palettes as the native program lists them when refusing one.
function NativeCatalogue() {
  const run = spawnSync(kNative, ['--headless', '--seed', '1', '--keys', ''], { input: '5\nnosuch\n-1\n', encoding: 'latin1' });
  const listed = /the catalogue has (.*)/.exec(run.stdout + run.stderr);
  assert.ok(listed, 'the native program lists its palettes');
  return listed[1].trim().split(' ');
}

test('at the questions on a phone: a tap opens the right keyboard, what a virtual keyboard types and a tapped palette give the native picture, in either orientation', async () => {
  const native = await NativeRun(kNative, ['--seed', String(kSeed), '--keys', '{snap}'], '30\nLANDSCAP\n');
  const catalogue = NativeCatalogue();
  for (const viewport of [kPhone, kPhoneLandscape]) {
    const what = `${viewport.width} x ${viewport.height}`;
    const { page, errors, close } = await Open(`?seed=${kSeed}`, { viewport });
    try {
      await WaitForMode(page, 'text');
      await WaitForLine(page, kPrompt);
      assert.notEqual(await page.evaluate(() => document.activeElement.id), 'line');
      await Tap(page, '#monitor');
      assert.deepEqual(await page.evaluate(() => [document.activeElement.id, document.activeElement.inputMode]),
        ['line', 'numeric'], `${what}: the tap focuses the numeric field`);
      // The question is readable as text, at 14 CSS pixels a row or more.
      const shown = await page.$eval('#lines', (e) => {
        const r = e.getBoundingClientRect();
        return { rowHeight: parseFloat(getComputedStyle(e).lineHeight), visible: r.width > 100 && r.height > 0 &&
          r.bottom <= innerHeight && r.right <= innerWidth, text: e.innerText };
      });
      assert.ok(shown.visible && shown.rowHeight >= 14 && shown.text.includes(kPrompt), `${what}: ${JSON.stringify(shown)}`);

      // Characters come as input events with no usable key press; the
      // keyboard's own correction takes one back.
      await page.keyboard.sendCharacter('3');
      await page.keyboard.sendCharacter('1');
      await page.$eval('#line', (line) => {
        line.value = '3';
        line.dispatchEvent(new InputEvent('input', { inputType: 'deleteContentBackward' }));
      });
      await page.keyboard.sendCharacter('0');
      await WaitForLine(page, `${kPrompt}30`);
      // Go: a key press in portrait, the form's submission in landscape.
      if (viewport.isLandscape) await page.$eval('#answer', (form) => form.requestSubmit());
      else await page.keyboard.press('Enter');
      await WaitForLine(page, kPalettePrompt);
      assert.equal(await page.evaluate(() => document.activeElement.inputMode), 'text');
      const offered = await page.$$eval('#palettes button', (buttons) => buttons.map((b) => b.textContent));
      assert.deepEqual(offered, [...catalogue].sort(), `${what}: the catalogue's palettes to tap`);
      const questionBox = await Box(page, '#monitor');
      await NoSidewaysScroll(page, `${what} at a question`);

      if (viewport.isLandscape) {
        for (const c of 'landscap') await page.keyboard.sendCharacter(c);
        await page.keyboard.press('Enter');
      } else {
        await page.keyboard.sendCharacter('x');  // the tapped name replaces what was typed
        const index = await page.$$eval('#palettes button', (all) => all.findIndex((b) => b.textContent === 'LANDSCAP'));
        await Tap(page, `#palettes button:nth-child(${index + 1})`);
      }
      await WaitForMode(page, 'graphics');
      await ExpectCanvas(page, native.screens[0], what);
      assert.equal(await page.evaluate(() => document.activeElement.id), '', `${what}: the keyboard goes with the questions`);
      assert.deepEqual(await Box(page, '#monitor'), questionBox, `${what}: the monitor keeps its size`);
      await NoSidewaysScroll(page, `${what} in the view`);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  }
});

test('in the view: every key as a button of 44 x 44 with a name, and drags across the picture, give the native pictures of the same keys; a drag neither scrolls, zooms nor navigates', async () => {
  const native = await NativeRun(kNative, ['--seed', String(kSeed), '--keys', 'uuhr{snap}kkkkr{snap}uur{snap}hnnr{snap}'], '30\n\n');
  const kKeys = ['u', 'n', 'h', 'k', '9', '0', 'r', '3', 'c', '+', '-', '[', ']', '2', ',', '.', 'Escape'];
  for (const viewport of [kPhone, kDesktop]) {
    const what = viewport.hasTouch ? 'phone' : 'desktop';
    const { page, errors, close } = await Open('?seed=1', { viewport });
    try {
      // A page before this one, which a swipe must not take the tab back to.
      await page.goto(`${site.url}?seed=${kSeed}`, { waitUntil: 'load' });
      const entries = await page.evaluate(() => history.length);
      await WaitForMode(page, 'text');
      await page.keyboard.type('30');
      await page.keyboard.press('Enter');
      await page.keyboard.press('Enter');
      await WaitForMode(page, 'graphics');
      if (!viewport.hasTouch) {
        assert.equal(await page.$eval('#pad', (e) => e.offsetParent), null, 'a desktop shows the buttons on asking');
        await page.click('#buttons');
      }
      const buttons = await page.$$eval('#pad button', (all) => all.map((b) => {
        const r = b.getBoundingClientRect();
        return { key: b.dataset.key, name: b.getAttribute('aria-label'), width: r.width, height: r.height,
          shown: r.bottom <= innerHeight && r.right <= innerWidth && !b.disabled };
      }));
      assert.deepEqual(buttons.map((b) => b.key), kKeys);
      for (const b of buttons) {
        assert.ok(b.width >= 44 && b.height >= 44 && b.shown, `${what}: ${JSON.stringify(b)}`);
        assert.ok(b.name.length > 4, `${what}: ${b.key} has a name`);
      }
      assert.equal(new Set(buttons.map((b) => b.name)).size, buttons.length, 'the names differ');

      const press = async (key) => {
        const selector = `#pad button[data-key="${key}"]`;
        if (viewport.hasTouch) await Tap(page, selector);
        else await page.click(selector);
      };
      for (const key of 'uuhr') await press(key);
      await ExpectCanvas(page, native.screens[0], `${what}: the buttons u u h r`);

      // A drag of 4.5 steps across, then 2.5 up, then a diagonal 1.5 left
      // and 2.5 down: each drawn at once as its whole steps.
      const monitor = await Box(page, '#monitor');
      const cssPerStep = await page.evaluate(() => 10 * placement.w / document.getElementById('screen').width / devicePixelRatio);
      const drags = [[4.5, 0], [0, -2.5], [-1.5, 2.5]];
      for (let i = 0; i < drags.length; ++i) {
        const [sx, sy] = drags[i];
        const x0 = monitor.x + monitor.width / 2 - sx * cssPerStep / 2;
        const y0 = monitor.y + monitor.height / 2 - sy * cssPerStep / 2;
        const points = Array.from({ length: 12 }, (_, j) => [x0 + sx * cssPerStep * (j + 1) / 12, y0 + sy * cssPerStep * (j + 1) / 12]);
        if (viewport.hasTouch) {
          await page.touchscreen.touchStart(x0, y0);
          for (const [x, y] of points) await page.touchscreen.touchMove(x, y);
          await page.touchscreen.touchEnd();
        } else {
          await page.mouse.move(x0, y0);
          await page.mouse.down();
          for (const [x, y] of points) await page.mouse.move(x, y);
          await page.mouse.up();
        }
        await ExpectCanvas(page, native.screens[i + 1], `${what}: drag ${drags[i]}`);
      }
      // The address names the view shown (share.test.mjs), the tab stays on the page.
      assert.match(page.url(), new RegExp(`^${site.url}\\?seed=${kSeed}&g=30&`), 'the tab stays on the page');
      assert.equal(await page.evaluate(() => history.length), entries, 'and went nowhere');
      assert.deepEqual(await page.evaluate(() => [scrollX, scrollY, visualViewport.scale]), [0, 0, 1]);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  }
});

// A keydown as the browser sends it to the page; true when the page kept it
// from the browser.
function Prevented(page, init) {
  return page.evaluate((i) => {
    const e = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...i });
    document.activeElement.dispatchEvent(e);
    return e.defaultPrevented;
  }, init);
}

test('the browser keeps the keys the program does not act on; Tab reaches the page\'s buttons; Ctrl+C with a selection copies and only without one ends the run; a Mac\'s Option types its character', async () => {
  const { page, errors, close } = await Open(`?seed=${kSeed}`);
  try {
    await WaitForMode(page, 'text');
    const F = (n) => ({ key: `F${n}`, code: `F${n}` });
    const cases = [
      // [what, the event, kept at a question, kept in the view]
      ['F5', F(5), false, false],
      ['F1', F(1), false, false],
      ['F2', F(2), false, false],
      ['F10', F(10), false, false],
      ['F3 acts as =', F(3), false, true],
      ['F9 acts as C', F(9), false, true],
      ['Alt+Left', { key: 'ArrowLeft', code: 'ArrowLeft', altKey: true }, false, false],
      ['Alt+Home', { key: 'Home', code: 'Home', altKey: true }, false, false],
      ['Alt+D', { key: 'd', code: 'KeyD', altKey: true }, false, false],
      ['Ctrl+R', { key: 'r', code: 'KeyR', ctrlKey: true }, false, false],
      ['Backspace', { key: 'Backspace', code: 'Backspace' }, true, false],
      ['Space', { key: ' ', code: 'Space' }, true, false],
      ['Tab', { key: 'Tab', code: 'Tab' }, false, false],
      ['u', { key: 'u', code: 'KeyU' }, true, true],
    ];
    for (const [what, init, atQuestion] of cases) {
      assert.equal(await Prevented(page, init), atQuestion, `${what} at a question`);
    }
    // What the question took: a Backspace, a blank and a u.
    await page.keyboard.press('Escape');
    await page.keyboard.type('30');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await WaitForMode(page, 'graphics');
    for (const [what, init, , inView] of cases) {
      assert.equal(await Prevented(page, init), inView, `${what} in the view`);
    }

    // Tab goes from the page to its buttons, and on from one to the next.
    await page.keyboard.press('Tab');
    const first = await page.evaluate(() => document.activeElement.id);
    await page.keyboard.press('Tab');
    const second = await page.evaluate(() => document.activeElement.id);
    assert.deepEqual([first, second], ['buttons', 'sound']);
    // A focused button takes Enter itself: the sound goes off.
    await page.keyboard.press('Enter');
    assert.equal(await page.$eval('#sound', (b) => b.getAttribute('aria-pressed')), 'false');

    // Ctrl+C with the landscape's line selected copies it; the run goes on.
    await page.evaluate(() => getSelection().selectAllChildren(document.getElementById('view')));
    await page.keyboard.down('Control');
    await page.keyboard.press('c');
    await page.keyboard.up('Control');
    await Pause(300);
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
    await page.evaluate(() => getSelection().removeAllRanges());
    await page.keyboard.down('Control');
    await page.keyboard.press('c');
    await page.keyboard.up('Control');
    await page.waitForFunction(() => document.body.dataset.state === 'ended', { timeout: 10000 });
    assert.match(await page.$eval('#end-text', (e) => e.textContent), /break key/);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }

  // Option+5 on a Mac's German keyboard types "["; elsewhere Alt+5 is no character.
  for (const mac of [true, false]) {
    const pretend = mac ? () => Object.defineProperty(Navigator.prototype, 'platform', { get: () => 'MacIntel' }) : undefined;
    const opened = await Open(`?seed=${kSeed}`, { instrument: pretend });
    try {
      await WaitForMode(opened.page, 'text');
      await WaitForLine(opened.page, kPrompt);
      assert.equal(await Prevented(opened.page, { key: '[', code: 'Digit5', altKey: true }), mac);
      await opened.page.keyboard.type('7');
      await WaitForLine(opened.page, `${kPrompt}${mac ? '[' : ''}7`);
    } finally {
      await opened.close();
    }
  }
});

test('assistive technology: the canvas says what it shows, the text screen\'s lines are a live log, the end is a dialog, the sound button keeps its name', async () => {
  const { page, errors, close } = await Open(`?seed=${kSeed}`);
  try {
    await WaitForMode(page, 'text');
    await WaitForLine(page, kPrompt);
    const Tree = async () => {
      const nodes = [];
      const walk = (node) => {
        nodes.push(node);
        for (const child of node.children ?? []) walk(child);
      };
      walk(await page.accessibility.snapshot({ interestingOnly: false }));
      return nodes;
    };
    const Named = (nodes, role) => nodes.filter((n) => n.role === role).map((n) => n.name);
    assert.ok(Named(await Tree(), 'image').includes(`The text screen: ${kPrompt}`));
    assert.deepEqual(await page.$eval('#lines', (e) => [e.getAttribute('role'), e.getAttribute('aria-live')]), ['log', 'polite']);
    assert.deepEqual(await ScreenLines(page), [kPrompt]);
    // A new line joins the log; the lines before it stay as they were.
    await page.$eval('#lines', (e) => { e.firstChild.dataset.kept = 'yes'; });
    await page.keyboard.type('30');
    await page.keyboard.press('Enter');
    await WaitForLine(page, kPalettePrompt);
    assert.deepEqual(await ScreenLines(page), [`${kPrompt}30`, kPalettePrompt]);
    assert.equal(await page.$eval('#lines', (e) => e.firstChild.dataset.kept), 'yes');

    await page.keyboard.press('Enter');
    await WaitForMode(page, 'graphics');
    const view = await Tree();
    assert.ok(Named(view, 'image').includes(`The landscape: granularity 30, VOLCANO, seed ${kSeed}`));
    const sound = view.find((n) => n.role === 'button' && n.name === 'Sound');
    assert.equal(sound?.pressed, true);
    await page.click('#sound');
    const muted = (await Tree()).find((n) => n.role === 'button' && n.name === 'Sound');
    assert.equal(muted?.pressed, false, 'the same name, the state in aria-pressed');

    await page.keyboard.press('Escape');
    await WaitForMode(page, 'text');
    await page.keyboard.type('-1');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.body.dataset.state === 'ended', { timeout: 10000 });
    const dialog = (await Tree()).find((n) => n.role === 'dialog');
    assert.match(dialog?.name ?? '', /^The program has ended: a negative granularity ends it./);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'again');
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test('starts that go wrong: a bad seed told in the page\'s words and a start without it; ?mute=1 shows the sound off and the button turns it on; a palette not there is named with those there; the loading shows its progress and keeps the keys typed meanwhile', async () => {
  // The page refuses what the program refuses, and takes what it takes.
  const seeds = [['abc', false], ['-5', false], ['99999999999', false], ['', false], ['4294967295', true], ['0', true]];
  for (const [seed, good] of seeds) {
    const native = spawnSync(kNative, ['--headless', '--seed', seed, '--keys', ''], { input: '-1\n' });
    assert.equal(native.status, good ? 0 : 2, `the native program and the seed "${seed}"`);
    const { page, errors, close } = await Open(`?seed=${encodeURIComponent(seed)}&live=1`);
    try {
      if (good) {
        await WaitForMode(page, 'text');
        continue;
      }
      await page.waitForFunction(() => document.body.dataset.state === 'ended', { timeout: 10000 });
      const said = await page.$eval('#end-text', (e) => e.textContent);
      assert.match(said, /seed/, seed);
      assert.doesNotMatch(said + await page.$eval('#end-why', (e) => e.textContent), /exit code|--help/, seed);
      await Promise.all([page.waitForNavigation(), page.click('#again')]);
      assert.equal(page.url(), `${site.url}?live=1`, 'the other options stay');
      await WaitForMode(page, 'text');
      assert.deepEqual(errors, [], seed);
    } finally {
      await close();
    }
  }

  {
    const { page, errors, close } = await Open(`?seed=${kSeed}&mute=1`, { instrument: InstrumentAudio });
    try {
      await WaitForMode(page, 'text');
      assert.equal(await page.$eval('#sound', (b) => b.getAttribute('aria-pressed')), 'false');
      await page.keyboard.type('30');
      await page.keyboard.press('Enter');
      await page.keyboard.type('nosuch');
      await page.keyboard.press('Enter');
      // The notice, on the text screen above the first question again.
      await page.waitForFunction(() => document.getElementById('lines').innerText.includes('there is no palette'), { timeout: 10000 });
      // Rows join where the screen wrapped them; a blank at a row's end is gone.
      const notice = (await ScreenLines(page)).join('').replace(/ +/g, '');
      assert.match(notice, /thereisnopalette"nosuch"inthepage;itspalettesareALTERNATOMIC.*KRASIVO/);
      assert.doesNotMatch(notice, /[/\\]|MAPS/, 'no folder is named');
      await page.keyboard.type('30');
      await page.keyboard.press('Enter');
      await page.keyboard.press('Enter');
      await WaitForMode(page, 'graphics');
      await page.keyboard.press('2');
      await page.waitForFunction(() => window.flAudioLog.oscillators.some((o) => o.frequencies.length > 0), { timeout: 10000 });
      // The volume (the second gain) stays at 0 until the button turns it on.
      const volume = () => page.evaluate(() => window.flAudioLog.ramps[1] ?? []);
      assert.deepEqual(await volume(), []);
      await page.click('#sound');
      assert.deepEqual(await volume(), [0.12]);
      assert.equal(await page.$eval('#sound', (b) => b.getAttribute('aria-pressed')), 'true');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  }

  const slow = await ServeSite(kSite, { slowWasm: 250 });
  try {
    const { page, errors, close } = await FreshPage(browser, `${slow.url}?seed=${kSeed}`);
    try {
      assert.equal(await page.$eval('#loading', (e) => [e.hidden, e.getAttribute('role')].join()), 'false,status');
      await page.waitForFunction(() => {
        const v = document.getElementById('loading-bar').value;
        return v > 0 && v < 1;
      }, { timeout: 10000, polling: 20 });
      assert.match(await page.$eval('#loading-text', (e) => e.textContent), /Loading the program: \d+%/);
      // Typed while it loads: kept, and taken by the first question.
      await page.keyboard.type('30');
      await page.keyboard.press('Enter');
      await page.keyboard.press('Enter');
      assert.notEqual(await page.evaluate(() => document.body.dataset.runtime), 'ready', 'the keys came before the program');
      await WaitForMode(page, 'graphics');
      assert.equal(await page.$eval('#view', (e) => e.textContent), `granularity 30, VOLCANO, seed ${kSeed}`);
      assert.equal(await page.$eval('#loading', (e) => e.hidden), true);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  } finally {
    await slow.close();
  }
});

// The presentation rule, told plainly (as tests/sdl/shown.py tells it to
// the window's tests): the largest centred 4:3 area; each screen pixel
// repeated by the largest whole number that fits on each axis, the result
// filtered linearly to the area, or by area where the area is smaller; the
// text screen's ninth dots left out where it is narrower than 720.
function Area(w, h) {
  const r = { x: 0, y: 0, w, h };
  if (w * 3 > h * 4) r.w = Math.floor((h * 4 + 1) / 3);
  else r.h = Math.floor((w * 3 + 2) / 4);
  r.x = Math.floor((w - r.w) / 2);
  r.y = Math.floor((h - r.h) / 2);
  return r;
}
function Weights(n, m, p, drop = 0) {
  const out = new Map();
  const add = (i, w) => out.set(i, (out.get(i) ?? 0) + w);
  if (drop && m < n) {
    for (const [i, w] of Weights(n - Math.floor(n / drop), m, p)) add(Math.floor(i / (drop - 1)) * drop + i % (drop - 1), w);
    return out;
  }
  if (m >= n) {
    const k = Math.floor(m / n), rep = n * k;
    const u = Math.min(Math.max((p + 0.5) * rep / m - 0.5, 0), rep - 1);
    const j0 = Math.floor(u), f = u - j0, j1 = Math.min(j0 + 1, rep - 1);
    add(Math.floor(j0 / k), 1 - f);
    add(Math.floor(j1 / k), f);
  } else {
    const lo = p * n / m, hi = (p + 1) * n / m;
    for (let i = Math.floor(lo); i < Math.min(n, Math.floor(hi) + 1); ++i) {
      const share = Math.min(hi, i + 1) - Math.max(lo, i);
      if (share > 0) add(i, share * m / n);
    }
  }
  return out;
}
// At every source pixel's centre: the device pixel there, and the colour the
// rule gives it; the first that differs by more than two steps, or null.
// Pixels `skip` names are not looked at.
function FirstMisshown(shot, left, top, area, source, drop, skip = () => false) {
  const { width: sw, height: sh } = source;
  const kept = drop && area.w < sw ? sw - Math.floor(sw / drop) : sw;
  for (let sy = 0; sy < sh; ++sy) {
    const dy = Math.floor((2 * sy + 1) * area.h / (2 * sh));
    const down = Weights(sh, area.h, dy);
    for (let sx = 0; sx < sw; ++sx) {
      if (skip(sx, sy)) continue;
      const k = kept === sw ? sx : Math.floor(sx / drop) * (drop - 1) + Math.min(sx % drop, drop - 2);
      const dx = Math.floor((2 * k + 1) * area.w / (2 * kept));
      const want = [0, 0, 0];
      for (const [ix, wx] of Weights(sw, area.w, dx, drop)) {
        for (const [iy, wy] of down) {
          for (let c = 0; c < 3; ++c) want[c] += wx * wy * source.data[(iy * sw + ix) * 4 + c];
        }
      }
      const at = ((top + area.y + dy) * shot.width + left + area.x + dx) * 4;
      for (let c = 0; c < 3; ++c) {
        if (Math.abs(shot.data[at + c] - want[c]) > 2) {
          return `screen pixel (${sx}, ${sy}) at (${dx}, ${dy}): ${shot.data[at + c]} in channel ${c}, the rule gives ${want[c].toFixed(1)}`;
        }
      }
    }
  }
  return null;
}

test('the monitor fills the space the layout gives it, and either screen fills its 4:3 area as the presentation rule shows it, at every size', async () => {
  const native = await NativeRun(kNative, ['--seed', String(kSeed), '--keys', 'uur{snap}'], '30\n\n');
  const viewports = [
    { width: 1366, height: 768, deviceScaleFactor: 1 },
    { width: 1280, height: 800, deviceScaleFactor: 2 },
    kPhone,
    kPhoneLandscape,
    { width: 360, height: 640, deviceScaleFactor: 1 },
  ];
  for (const viewport of viewports) {
    const what = `${viewport.width} x ${viewport.height} at ${viewport.deviceScaleFactor}`;
    const { page, errors, close } = await Open(`?seed=${kSeed}`, { viewport });
    try {
      await WaitForMode(page, 'text');
      await page.keyboard.type('30');
      await page.keyboard.press('Enter');
      await page.keyboard.type('mmmmMMMM');
      await WaitForLine(page, `${kPalettePrompt} mmmmMMMM`);
      const dpr = viewport.deviceScaleFactor;
      const check = async (mode) => {
        const sizes = await page.evaluate(() => {
          const m = document.getElementById('monitor'), s = document.getElementById('stage');
          const r = m.getBoundingClientRect();
          return { w: m.width, h: m.height, cssW: r.width, cssH: r.height, x: r.x, y: r.y,
            stageW: s.clientWidth, stageH: s.clientHeight, placement: { ...placement } };
        });
        assert.equal(sizes.cssW, sizes.stageW, `${what} ${mode}: the monitor is as wide as its space`);
        assert.equal(sizes.cssH, sizes.stageH, `${what} ${mode}: the monitor is as high as its space`);
        assert.equal(sizes.w, Math.round(sizes.cssW * dpr), `${what} ${mode}: device pixels across`);
        assert.equal(sizes.h, Math.round(sizes.cssH * dpr), `${what} ${mode}: device pixels down`);
        const area = Area(sizes.w, sizes.h);
        assert.deepEqual(sizes.placement, area, `${what} ${mode}: the screen's place on the monitor`);
        // The monitor's own pixels, which the browser shows one for one (the
        // controls the layout may lay over it are not the monitor's).
        const url = await page.$eval('#monitor', (m) => m.toDataURL('image/png'));
        const shot = PNG.sync.read(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
        const left = 0, top = 0;
        // Colour 0 around the area.
        for (const [x, y] of [[0, 0], [sizes.w - 1, sizes.h - 1], [area.x - 1, area.y + 1], [area.x + 1, area.y - 1],
          [area.x + area.w, area.y + area.h - 2], [area.x + area.w - 2, area.y + area.h]]) {
          if (x < 0 || y < 0 || x >= sizes.w || y >= sizes.h) continue;
          const at = ((top + y) * shot.width + left + x) * 4;
          assert.deepEqual([...shot.data.subarray(at, at + 3)], [0, 0, 0], `${what} ${mode}: (${x}, ${y}) beside the area`);
        }
        const source = await CanvasPixels(page);
        // The cursor blinks, between the screenshot and the source: its cell
        // and the dots the filter mixes with it are left out.
        const cursorX = (kPalettePrompt.length + 1 + 8) * 9;
        const blinks = (x, y) => mode === 'text' && y >= 16 - 2 && y < 32 + 2 && x >= cursorX - 2 && x < cursorX + 11;
        const misshown = FirstMisshown(shot, left, top, area, source, mode === 'text' ? 9 : 0, blinks);
        assert.equal(misshown, null, `${what} ${mode}: ${misshown}`);
      };
      await check('text');
      await page.keyboard.press('Escape');
      await page.keyboard.press('Enter');
      await WaitForMode(page, 'graphics');
      for (const key of 'uur') await page.keyboard.press(key);
      await ExpectCanvas(page, native.screens[0], `${what}: the view`);
      await check('graphics');
      await NoSidewaysScroll(page, what);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  }
});

test('the scaling chosen on the page is remembered, and whole shows each dot as whole device pixels, centred on the 4:3 area', async () => {
  const viewport = { width: 1366, height: 768, deviceScaleFactor: 1 };
  const { page, errors, close } = await Open(`?seed=${kSeed}`, { viewport });
  try {
    await WaitForMode(page, 'text');
    assert.equal(await page.$eval('#scaling', (e) => e.value), 'sharp', 'sharp at first');
    await page.select('#scaling', 'whole');
    for (const when of ['chosen', 'after a reload']) {
      await page.waitForFunction(() => placement !== null && placement.w === 720, { timeout: 10000 });
      const sizes = await page.evaluate(() => ({ w: monitor.width, h: monitor.height, placement: { ...placement } }));
      // 720 x 400 dots once each: nothing larger fits 1 x 1 in the area.
      const area = Area(sizes.w, sizes.h);
      assert.deepEqual(sizes.placement, { x: area.x + Math.floor((area.w - 720) / 2), y: area.y + Math.floor((area.h - 400) / 2), w: 720, h: 400 }, when);
      const url = await page.$eval('#monitor', (m) => m.toDataURL('image/png'));
      const shot = PNG.sync.read(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
      const source = await CanvasPixels(page);
      let differ = 0;
      for (let y = 0; y < 16; ++y) {
        for (let x = 0; x < 32 * 9; ++x) {
          const at = ((sizes.placement.y + y) * shot.width + sizes.placement.x + x) * 4;
          differ += shot.data[at] !== source.data[(y * 720 + x) * 4];
        }
      }
      assert.equal(differ, 0, `${when}: the question's dots as they are`);
      if (when === 'chosen') {
        await page.reload({ waitUntil: 'load' });
        await WaitForMode(page, 'text');
        assert.equal(await page.$eval('#scaling', (e) => e.value), 'whole', 'remembered');
      }
    }
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test('a hidden page draws nothing and its run stands still; shown again, it goes on where it was', async () => {
  const native = await NativeRun(kNative, ['--seed', String(kSeed), '--keys', 'uur{snap}'], '30\n\n');
  const CountDraws = () => {
    window.flDraws = 0;
    const draw = CanvasRenderingContext2D.prototype.drawImage;
    CanvasRenderingContext2D.prototype.drawImage = function (...args) {
      ++window.flDraws;
      return draw.apply(this, args);
    };
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      ++window.flDraws;
      return put.apply(this, args);
    };
    for (const Context of [window.WebGL2RenderingContext, window.WebGLRenderingContext]) {
      const drawArrays = Context.prototype.drawArrays;
      Context.prototype.drawArrays = function (...args) {
        ++window.flDraws;
        return drawArrays.apply(this, args);
      };
    }
  };
  const { page, errors, context, close } = await Open(`?seed=${kSeed}`, { instrument: CountDraws });
  try {
    await WaitForMode(page, 'text');
    const draws = () => page.evaluate(() => window.flDraws);
    const Hidden = async (what) => {
      const other = await context.newPage();
      await other.bringToFront();
      await page.waitForFunction(() => document.hidden, { timeout: 5000 });
      const before = await draws();
      const clock = await page.evaluate(() => PageClockMs());
      await Pause(1000);
      assert.equal(await draws(), before, `${what}: nothing is drawn while hidden`);
      assert.equal(await page.evaluate(() => PageClockMs()), clock, `${what}: the run's clock stands still`);
      await page.bringToFront();
      await other.close();
      const shown = await draws();
      await page.waitForFunction((n) => window.flDraws > n + 2, { timeout: 5000 }, shown);
    };
    // At a question the cursor blinks; in the view the colours cycle.
    await Hidden('at a question');
    await page.keyboard.type('30');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await WaitForMode(page, 'graphics');
    await page.keyboard.press('u');
    await page.keyboard.press('u');
    await page.keyboard.press('r');
    await ExpectCanvas(page, native.screens[0], 'before the page is hidden');
    for (let i = 0; i < 5; ++i) await page.keyboard.press('+');
    await Hidden('in the view');
    // The view goes on: the colours back to standing, the keys still act.
    for (let i = 0; i < 5; ++i) await page.keyboard.press('-');
    await page.keyboard.press('Escape');
    await WaitForMode(page, 'text');
    await page.keyboard.type('30');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await WaitForMode(page, 'graphics');
    for (const key of 'uur') await page.keyboard.press(key);
    await ExpectCanvas(page, native.screens[0], 'after the page showed again');
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});
