// The web page in Debian's chromium: the dialogue, the pictures against the
// native headless run of the same seed and keys, the way back to the
// questions and out, and the speaker.
//   FL_SITE=build-web/site FL_NATIVE=build/fractal-landscape node --test tests/web/page.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import {
  ServeSite, OpenPage, CanvasPixels, WaitForMode, NativeRun, ExpectCanvas, InstrumentAudio,
  DecodePng, FirstDifference, ReplayInPage, kPhone, kSite, kNative,
} from './harness.mjs';
import { ShareSiteAndBrowser } from './shared_browser.mjs';

const kSeed = 4242;

let site;
let browser;
ShareSiteAndBrowser((served, launched) => {
  site = served;
  browser = launched;
});

// A page in a browser context of its own (no state shared between tests).
async function FreshPage(query, instrument, viewport) {
  const context = await browser.createBrowserContext();
  const opened = await OpenPage(context, `${site.url}${query}`, viewport);
  if (instrument) await opened.page.evaluateOnNewDocument(instrument);
  await opened.open();
  return { ...opened, close: () => context.close() };
}

// The rows of the first text row's cells that the prompt covers.
function PromptCells(pixels, cells) {
  const cellWidth = pixels.width / 80;
  const cellHeight = pixels.height / 25;
  const out = [];
  for (let y = 0; y < cellHeight; ++y) {
    const start = (y * pixels.width) * 4;
    out.push(pixels.data.slice(start, start + cells * cellWidth * 4).join(','));
  }
  return out;
}

function LitPixels(pixels, x0, y0, x1, y1) {
  let lit = 0;
  for (let y = y0; y < y1; ++y)
    for (let x = x0; x < x1; ++x) {
      const i = (y * pixels.width + x) * 4;
      if (pixels.data[i] || pixels.data[i + 1] || pixels.data[i + 2]) ++lit;
    }
  return lit;
}

test('the page shows the first question before its program has come, as the program draws it, and nothing moves when it comes', async () => {
  // The program sent slowly, so that the page is seen without it; on a
  // phone, where the panel shows the text screen's lines.
  const slow = await ServeSite(kSite, { slowWasm: 250 });
  const context = await browser.createBrowserContext();
  try {
    const { page, errors, open } = await OpenPage(context, `${slow.url}?seed=${kSeed}`, kPhone);
    // Every shift of the layout from the first paint on, as the browser
    // measures them for its own scores.
    await page.evaluateOnNewDocument(() => {
      window.flShifts = [];
      new PerformanceObserver((list) => {
        for (const shift of list.getEntries()) {
          window.flShifts.push(`${shift.value.toFixed(4)}: ${shift.sources.map((s) => s.node?.id || s.node?.nodeName).join(' ')}`);
        }
      }).observe({ type: 'layout-shift', buffered: true });
    });
    await open();
    const layout = () => page.evaluate(() => ['monitor', 'lines', 'answer', 'line', 'bar', 'view', 'sound']
      .map((id) => { const r = document.getElementById(id).getBoundingClientRect(); return `${id} ${r.x},${r.y} ${r.width}x${r.height}`; }));
    const before = await page.evaluate(() => {
      const first = document.getElementById('lines').firstElementChild;
      first.dataset.static = 'yes';
      return { running: document.body.dataset.runtime ?? '', mode: document.body.dataset.mode ?? '', line: first.textContent };
    });
    const staticFrame = await CanvasPixels(page);
    const staticLayout = await layout();
    assert.deepEqual(before, { running: '', mode: '', line: 'Granularity(Negative val quits):' }, 'the program has not come yet');
    await WaitForMode(page, 'text');
    await page.waitForFunction(() => document.body.dataset.runtime === 'ready');
    // The program's own first frame, once its cursor blinks on, and its
    // first line, which the page left as it was.
    await ExpectCanvas(page, staticFrame, 'the first frame before the program');
    assert.deepEqual(await page.$$eval('#lines > div', (e) => e.map((d) => [d.textContent, d.dataset.static ?? ''])),
      [['Granularity(Negative val quits):', 'yes']]);
    assert.deepEqual(await layout(), staticLayout);
    assert.deepEqual(await page.evaluate(() => window.flShifts), []);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await slow.close();
  }
});

test('views about every axis, at every granularity, draw what the native program draws (the speed measurement\'s calls)', async () => {
  // The same calls natively (bench/web, built beside the program) and in
  // the page, compared by the screen's checksum after each.
  const views = [[0, 0, 0], [11, 0, 0], [0, 22, 0], [0, 0, 33], [44, 55, 0], [66, 0, 77], [0, 88, 99],
    [110, 121, 132], [187, 198, 209], [253, 264, 275], [319, 330, 341], [352, 143, 11], [90, 0, 0],
    [33, 0, 66], [0, 99, 0], [198, 66, 264], [66, 99, 99], [99, 0, 44]];
  const calls = [{ call: ['start'] }];
  for (const granularity of [0, 5, 30, 100, 300, 1000, 32767]) {
    for (const seed of [7, kSeed]) {
      calls.push({ call: ['new', granularity, seed] });
      for (const view of views) calls.push({ call: ['view', ...view] });
    }
  }
  const bench = path.join(path.dirname(kNative), 'native_page_bench');
  const native = spawnSync(bench, { input: calls.map((c) => `${c.call.join(' ')}\n`).join(''), encoding: 'utf8' });
  assert.equal(native.status, 0, `${bench}: ${native.stderr}`);
  const nativeSums = native.stdout.trim().split('\n').map((line) => Number(line.split(' ')[1]));
  const { page, errors, close } = await FreshPage('?bench');
  try {
    await page.waitForFunction(() => document.body.dataset.runtime === 'ready');
    const pageSums = (await ReplayInPage(page, calls)).map((r) => r.sum);
    assert.equal(pageSums.length, nativeSums.length);
    const differs = calls.find((_, i) => pageSums[i] !== nativeSums[i]);
    assert.equal(differs, undefined, `the screens differ after ${differs?.call.join(' ')}`);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test('the page loads without a console error and asks the first question at the top of the text screen', async () => {
  const { page, errors, close } = await FreshPage(`?seed=${kSeed}`);
  try {
    await WaitForMode(page, 'text');
    const pixels = await CanvasPixels(page);
    const cellWidth = pixels.width / 80;
    const cellHeight = pixels.height / 25;
    // "Granularity(Negative val quits):" fills the first 32 cells; below
    // the first row and right of the cursor's cell the screen is black.
    assert.ok(LitPixels(pixels, 0, 0, 32 * cellWidth, cellHeight) > 200, 'the prompt is drawn');
    assert.equal(LitPixels(pixels, 33 * cellWidth, 0, pixels.width, pixels.height), 0);
    assert.equal(LitPixels(pixels, 0, cellHeight, pixels.width, pixels.height), 0);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test('typed answers and then keys draw what the native run draws, picture by picture', async () => {
  // Each step: the keys pressed on the page, and the same in a key script.
  const cases = [
    {
      // The palette typed in lower case is found by the same lookup as on disk.
      granularity: '30', palette: 'landscap',
      steps: [[[], ''], [['u', 'u', 'ArrowLeft', ']', 'r'], 'uu{left}]r']],
    },
    {
      // Rough, rolled and tilted: cells cut by the screen's edges, and a
      // drawing over the picture.
      granularity: '300', palette: '',
      steps: [[[], ''], [['9', 'n', 'n', 'n', 'r'], '9nnnr'], [['0', 'k', '3'], '0k3']],
    },
    {
      // Live: every turn, a cursor key's too, is drawn at once, as "r" draws it natively.
      granularity: '300', palette: '', live: true,
      steps: [[[], ''], [['h', 'ArrowLeft', 'h'], 'h{left}hr'], [['u'], 'ur']],
    },
  ];
  for (const c of cases) {
    const script = c.steps.map(([, keys]) => `${keys}{snap}`).join('');
    const native = await NativeRun(kNative, ['--seed', String(kSeed), '--keys', script],
      `${c.granularity}\n${c.palette}\n`);
    assert.equal(native.screens.length, c.steps.length);
    const { page, errors, close } = await FreshPage(`?seed=${kSeed}${c.live ? '&live=1' : ''}`);
    try {
      await WaitForMode(page, 'text');
      await page.keyboard.type(c.granularity);
      await page.keyboard.press('Enter');
      await page.keyboard.type(c.palette);
      await page.keyboard.press('Enter');
      await WaitForMode(page, 'graphics');
      // The title names the file found, whatever case was typed.
      const name = c.palette === '' ? 'VOLCANO' : c.palette.toUpperCase();
      // The line below the screen and the title say it in the program's words.
      const line = `granularity ${c.granularity}, ${name}, seed ${kSeed}${c.live ? ', live' : ''}`;
      assert.equal(await page.$eval('#view', (e) => e.textContent), line);
      assert.equal(await page.title(), `fractal-landscape \u2014 ${line}`);
      for (let i = 0; i < c.steps.length; ++i) {
        for (const key of c.steps[i][0]) await page.keyboard.press(key);
        await ExpectCanvas(page, native.screens[i], `granularity ${c.granularity}, after "${c.steps[i][1]}"`);
      }
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  }
});

test('Escape brings the questions back, a negative granularity ends the run, and Start again runs afresh in the same page', async () => {
  // What a new page draws: the first picture, then "]" from the catalogue's
  // start.
  const native = await NativeRun(kNative, ['--seed', String(kSeed), '--keys', '{snap}]{snap}'], '30\n\n');
  assert.equal(native.screens.length, 2);
  const { page, errors, close } = await FreshPage(`?seed=${kSeed}`);
  try {
    await WaitForMode(page, 'text');
    const firstPrompt = PromptCells(await CanvasPixels(page), 32);
    await page.keyboard.type('5');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');  // the default palette
    await WaitForMode(page, 'graphics');
    // The catalogue moves on, and its place would outlive the view.
    await page.keyboard.press(']');
    await page.keyboard.press(']');
    await page.keyboard.press('Escape');
    await WaitForMode(page, 'text');
    assert.deepEqual(PromptCells(await CanvasPixels(page), 32), firstPrompt, 'the prompt stands at the top again');
    assert.equal(await page.title(), `fractal-landscape \u2014 last seed ${kSeed}`,
      'the title names no landscape at the prompt, only the last one\'s seed');
    assert.equal(await page.$eval('#view', (e) => e.textContent), '', 'nor does the line');

    await page.keyboard.type('-1');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.body.dataset.state === 'ended', { timeout: 10000 });
    assert.match(await page.$eval('#end-text', (e) => e.textContent), /^The program has ended: a negative granularity/);
    // A reload would forget this.
    await page.evaluate(() => { window.flSamePage = true; });
    await page.click('#again');
    await WaitForMode(page, 'text');
    assert.equal(await page.evaluate(() => window.flSamePage), true, 'the page was not loaded again');
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
    assert.deepEqual(PromptCells(await CanvasPixels(page), 32), firstPrompt, 'a new run asks again');

    // The new run starts as a new page does: the same picture, and "]"
    // steps from the catalogue's start, not from where the last run left it.
    await page.keyboard.type('30');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await WaitForMode(page, 'graphics');
    await ExpectCanvas(page, native.screens[0], 'the first picture after Start again');
    await page.keyboard.press(']');
    await ExpectCanvas(page, native.screens[1], '"]" after Start again');

    // And it ends as the first did, ready to start again.
    await page.keyboard.press('Escape');
    await WaitForMode(page, 'text');
    await page.keyboard.type('-1');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.body.dataset.state === 'ended', { timeout: 10000 });
    assert.match(await page.$eval('#end-text', (e) => e.textContent), /^The program has ended: a negative granularity/);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test('the other ends of a run, a bad address among them, reach the page with their exit codes and reasons', async () => {
  const cases = [
    { what: 'a granularity that is not a number', keys: ['1', '2', 'x', 'Enter'], code: /the granularity "12x" is not a whole number.*runtime error 106/ },
    { what: 'Ctrl+C at the prompt', keys: ['Control+c'], code: /break key, Ctrl\+C \(exit code 255\)/ },
    { what: 'Ctrl+C in the view', keys: ['3', 'Enter', 'Enter', 'wait', 'Control+c'], code: /exit code 255/ },
  ];
  for (const c of cases) {
    const { page, errors, close } = await FreshPage(c.query ?? `?seed=${kSeed}`);
    try {
      if (c.keys) await WaitForMode(page, 'text');
      for (const key of c.keys ?? []) {
        if (key === 'wait') {
          await WaitForMode(page, 'graphics');
        } else if (key.startsWith('Control+')) {
          await page.keyboard.down('Control');
          await page.keyboard.press(key.slice(8));
          await page.keyboard.up('Control');
        } else {
          await page.keyboard.press(key);
        }
      }
      await page.waitForFunction(() => document.body.dataset.state === 'ended', { timeout: 10000 });
      assert.match(await page.$eval('#end-text', (e) => e.textContent), c.code, c.what);
      // Said in words, with the way on.
      assert.match(await page.$eval('#end-text', (e) => e.textContent), /Start again for a new run\.$/, c.what);
      assert.match(await page.$eval('#end-why', (e) => e.textContent), c.why ?? /^$/, c.what);
      if (c.keys) {
        // Whatever the end, even in the view, a new run asks the first
        // question on the text screen.
        await page.click('#again');
        await WaitForMode(page, 'text');
        assert.equal(await page.evaluate(() => document.body.dataset.state), 'running', c.what);
      }
      assert.deepEqual(errors, [], c.what);
    } finally {
      await close();
    }
  }
});

test('the first key starts the audio; a playback sounds its notes at the timer\'s pitch, joined or paused as natively; a key and the mute control silence it', async () => {
  // The native run's first tone: the frequency the program asks for.
  // What the native run's speaker calls ask of the page: a new pitch each
  // time the timer's divisor changes (at 1193182 / divisor Hz), the level up
  // with a tone after silence and down with each silence.
  const dir = await mkdtemp(path.join(tmpdir(), 'fl-tones-'));
  const notesHz = [];
  const levels = [];
  try {
    const logPath = path.join(dir, 'tones.log');
    const run = spawnSync(kNative, ['--headless', '--seed', String(kSeed), '--keys', '2', '--tone-log', logPath],
      { input: '30\n\n', timeout: 60000 });
    assert.equal(run.status, 0);
    let divisor = 0;
    for (const line of (await readFile(logPath, 'utf8')).split('\n').slice(0, 200)) {
      const [, what, hz] = line.split(' ');
      if (what === 'tone') {
        const d = Math.floor(1193182 / Number(hz));
        if (d === divisor) continue;
        notesHz.push(1193182 / d);
        if (levels[levels.length - 1] !== 1) levels.push(1);
        divisor = d;
      } else if (what === 'silence' && divisor !== 0) {
        levels.push(0);
        divisor = 0;
      }
    }
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
  assert.ok(notesHz.length >= 3 && levels.includes(0), 'the landscape plays changing notes and a pause');

  const { page, errors, close } = await FreshPage(`?seed=${kSeed}`, InstrumentAudio);
  try {
    await WaitForMode(page, 'text');
    assert.equal(await page.evaluate(() => window.flAudioLog.contexts.length), 0, 'no sound before a key');
    await page.keyboard.type('30');
    await page.waitForFunction(() => window.flAudioLog.contexts.length === 1 &&
      window.flAudioLog.contexts[0].state === 'running', { timeout: 5000 });
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await WaitForMode(page, 'graphics');

    await page.keyboard.press('2');
    await page.waitForFunction(() => window.flAudioLog.oscillators.some((o) => o.frequencies.length >= 3),
      { timeout: 10000 });
    const oscillators = await page.evaluate(() =>
      window.flAudioLog.oscillators.map((o) => ({ type: o.type(), frequencies: o.frequencies })));
    // One square wave whose pitch changes in place: no new wave, no click.
    assert.equal(oscillators.length, 1);
    assert.equal(oscillators[0].type, 'square');
    const played = oscillators[0].frequencies;
    assert.deepEqual(played, notesHz.slice(0, played.length), 'the notes at the timer\'s pitch, in order');
    // The gate's ramps so far: up with the first note, down only where the
    // native speaker fell silent (a note held too long), so notes join
    // without a gap.
    const gate = (await page.evaluate(() => window.flAudioLog.ramps))
      .find((r) => r.length > 0 && r[0] === 1)
      .filter((v, i, all) => i === 0 || v !== all[i - 1]);
    assert.deepEqual(gate, levels.slice(0, gate.length));

    // Any key silences the rest of the playback: the gate ramps to 0.
    await page.keyboard.press('x');
    await page.waitForFunction(() => window.flAudioLog.ramps.some((r) => r.length > 1 && r[r.length - 1] === 0),
      { timeout: 10000 });
    // The sound button ramps the other gain, the volume, to 0; its name
    // stays, its pressed state says the sound is off.
    assert.equal(await page.$eval('#sound', (b) => b.getAttribute('aria-pressed')), 'true');
    await page.click('#sound');
    const ramps = await page.evaluate(() => window.flAudioLog.ramps);
    assert.equal(ramps.filter((r) => r.length && r[r.length - 1] === 0).length, 2);
    assert.equal(await page.$eval('#sound', (b) => b.getAttribute('aria-pressed')), 'false');
    assert.equal(await page.$eval('#sound', (b) => b.textContent), 'Sound');
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

// Downloads of `page` go to `dir`; resolves to a function that waits for
// the file `name` there and decodes it.
async function CatchDownloads(page, dir) {
  const cdp = await page.browser().target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {
    behavior: 'allow', downloadPath: dir, browserContextId: page.browserContext().id,
  });
  return async (name) => {
    const deadline = Date.now() + 30000;
    for (;;) {
      try {
        return DecodePng(await readFile(path.join(dir, name)));
      } catch (error) {
        if (Date.now() > deadline) throw new Error(`no download ${name}: ${error}`);
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    }
  };
}

function SamePicture(got, expected, what) {
  const difference = FirstDifference(got, expected);
  assert.equal(difference, null, `${what}: ${difference}`);
}

test('"Save large picture" downloads the view at the size chosen, named and drawn as the native {big WxH} picture', async () => {
  const native = await NativeRun(kNative, ['--seed', String(kSeed), '--keys',
    'uu{left}]r{snap}{big 1280x960}[{snap}{big 1920x1440}'], '30\nlandscap\n');
  assert.equal(native.pictures.length, 2);
  assert.deepEqual(native.pictures.map((p) => [p.width, p.height]), [[1280, 960], [1920, 1440]]);
  // The pictures hold a landscape, not only the letterbox's colour.
  assert.ok(new Set(native.pictures[0].data).size > 20);
  for (const viewport of [undefined, kPhone]) {
    const what = viewport ? 'phone' : 'desktop';
    const dir = await mkdtemp(path.join(tmpdir(), 'fl-download-'));
    const { page, errors, close } = await FreshPage(`?seed=${kSeed}`, undefined, viewport);
    try {
      const downloaded = await CatchDownloads(page, dir);
      await WaitForMode(page, 'text');
      // No view to draw at the questions.
      assert.equal(await page.$eval('#large-save', (b) => b.disabled), true);
      await page.keyboard.type('30');
      await page.keyboard.press('Enter');
      await page.keyboard.type('landscap');
      await page.keyboard.press('Enter');
      await WaitForMode(page, 'graphics');
      // Named controls, a finger's size on the phone, there to use.
      const controls = await page.evaluate(() => ['large-save', 'large-size'].map((id) => {
        const e = document.getElementById(id);
        const r = e.getBoundingClientRect();
        return { name: e.labels?.[0]?.textContent ?? e.textContent, width: r.width, height: r.height,
          shown: r.width > 0 && r.bottom <= innerHeight && r.right <= innerWidth && !e.disabled };
      }));
      assert.deepEqual(controls.map((c) => c.name), ['Save large picture', 'Size of the large picture']);
      for (const c of controls) {
        assert.ok(c.shown, `${what}: ${JSON.stringify(c)}`);
        if (viewport) assert.ok(c.width >= 44 && c.height >= 44, `${what}: ${JSON.stringify(c)}`);
      }
      const sizes = await page.$$eval('#large-size option', (all) => all.map((o) => o.value));
      // 4:3, as the monitor shows the screen; F10's size chosen at first.
      for (const size of ['1280x960', '1920x1440', '3840x2880', '6400x4800']) assert.ok(sizes.includes(size));
      assert.equal(await page.$eval('#large-size', (e) => e.value), '3840x2880');

      for (const key of ['u', 'u', 'ArrowLeft', ']', 'r']) await page.keyboard.press(key);
      await ExpectCanvas(page, native.screens[0], `${what}: the view before the first picture`);
      await page.select('#large-size', '1280x960');
      if (viewport) await page.tap('#large-save');
      else await page.click('#large-save');
      SamePicture(await downloaded('picture-001.png'), native.pictures[0], `${what}: picture-001.png`);

      // The next palette, and the next number, at the next size.
      await page.keyboard.press('[');
      await ExpectCanvas(page, native.screens[1], `${what}: the view before the second picture`);
      await page.select('#large-size', '1920x1440');
      if (viewport) await page.tap('#large-save');
      else await page.click('#large-save');
      SamePicture(await downloaded('picture-002.png'), native.pictures[1], `${what}: picture-002.png`);
      assert.match(await page.$eval('#large-status', (e) => e.textContent), /picture-002\.png/);
      assert.deepEqual(errors, []);
    } finally {
      await close();
      await rm(dir, { recursive: true, force: true });
    }
  }
});
