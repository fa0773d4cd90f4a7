// The monitor drawn by WebGL, beside the 2D canvas it falls back to: the
// same device pixels at every size and scaling, a lost context, and what
// goes up to the graphics processor for each picture.
//   FL_SITE=build-web/site FL_NATIVE=build/fractal-landscape node --test tests/web/monitor.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PNG } from 'pngjs';
import {
  ServeSite, LaunchBrowser, FreshPage, WaitForMode, WaitForLine, NativeRun, ExpectCanvas, CanvasPixels, RefuseWebGl,
  kDesktop, kPhone, kPhoneLandscape, kSite, kNative, kPalettePrompt, FirstDifference,
} from './harness.mjs';
import { ShareSiteAndBrowser } from './shared_browser.mjs';

const kSeed = 4242;
// FL_MONITOR=2d refuses every page WebGL: nothing here to try then.
const kWithWebGl = { skip: process.env.FL_MONITOR === '2d' && 'FL_MONITOR=2d refuses WebGL' };
const Open = ShareSiteAndBrowser(() => {});

// The monitor's own device pixels: { width, height, data }.
async function MonitorPixels(page) {
  const url = await page.evaluate(() => document.getElementById('monitor').toDataURL('image/png'));
  const png = PNG.sync.read(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
  return { width: png.width, height: png.height, data: png.data };
}

// Once the monitor has its size for the viewport and the screen is drawn in
// it with `scaling`: where the screen lies.
async function Settled(page, scaling) {
  if (await page.$eval('#scaling', (e) => e.value) !== scaling) await page.select('#scaling', scaling);
  await page.waitForFunction(() => {
    const dpr = devicePixelRatio;
    const stage = document.getElementById('stage');
    return placement !== null && monitor.width === Math.max(1, Math.round(stage.clientWidth * dpr)) &&
      monitor.height === Math.max(1, Math.round(stage.clientHeight * dpr));
  }, { timeout: 10000 });
  // The program draws within the resize's own task; a frame more for the scaling's change.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
  return page.evaluate(() => ({ ...placement }));
}

// The rows of the monitor that show the text screen's second row (where the
// cursor blinks, in either page at its own time) blanked in both.
function WithoutCursorRows(pixels, area) {
  const data = Buffer.from(pixels.data);
  const first = area.y + Math.floor(14 * area.h / 400), end = area.y + Math.ceil(34 * area.h / 400);
  data.fill(0, first * pixels.width * 4, end * pixels.width * 4);
  return { ...pixels, data };
}

// Sizes the monitor is tried at, by the kind of device (a change of kind
// reloads the page).
const kDevices = [
  ['a desktop', [
    { width: 1366, height: 768, deviceScaleFactor: 1 },
    { width: 1280, height: 800, deviceScaleFactor: 2 },
    { width: 480, height: 360, deviceScaleFactor: 1 },
    { width: 360, height: 640, deviceScaleFactor: 1 },
  ]],
  ['a phone', [kPhone, kPhoneLandscape]],
];

test('the WebGL monitor shows exactly the device pixels the 2D monitor shows, the program\'s own scaling, at every size and both scalings, of either screen', kWithWebGl, async () => {
  const native = await NativeRun(kNative, ['--seed', String(kSeed), '--keys', 'uur{snap}'], '30\n\n');
  for (const [device, viewports] of kDevices) {
    const gl = await Open(`?seed=${kSeed}`, { viewport: viewports[0] });
    const plain = await Open(`?seed=${kSeed}`, { viewport: viewports[0], instrument: RefuseWebGl });
    try {
      assert.match(await gl.page.evaluate(() => document.body.dataset.monitor), /^webgl2?$/, `${device}: WebGL`);
      assert.equal(await plain.page.evaluate(() => document.body.dataset.monitor), '2d', `${device}: no WebGL`);
      for (const { page } of [gl, plain]) {
        await WaitForMode(page, 'text');
        await page.keyboard.type('30');
        await page.keyboard.press('Enter');
        await WaitForLine(page, kPalettePrompt);
      }
      for (const mode of ['text', 'graphics']) {
        if (mode === 'graphics') {
          for (const { page } of [gl, plain]) {
            await page.keyboard.press('Enter');
            await WaitForMode(page, 'graphics');
            for (const key of 'uur') await page.keyboard.press(key);
            await ExpectCanvas(page, native.screens[0], `${device}: the view`);
          }
        }
        for (const viewport of viewports) {
          for (const scaling of ['sharp', 'whole']) {
            const what = `${device} ${viewport.width} x ${viewport.height} at ${viewport.deviceScaleFactor}, ${scaling}, ${mode}`;
            await gl.page.setViewport(viewport);
            await plain.page.setViewport(viewport);
            const area = await Settled(gl.page, scaling);
            assert.deepEqual(await Settled(plain.page, scaling), area, `${what}: the same place`);
            let [shown, want] = [await MonitorPixels(gl.page), await MonitorPixels(plain.page)];
            if (mode === 'text') [shown, want] = [WithoutCursorRows(shown, area), WithoutCursorRows(want, area)];
            assert.equal(FirstDifference(shown, want), null, what);
            const middle = ((area.y + (area.h >> 1)) * shown.width + area.x + (area.w >> 1)) * 4;
            assert.ok(mode === 'text' || shown.data.subarray(middle - 400, middle + 400).some((v, i) => i % 4 !== 3 && v > 0),
              `${what}: the picture is there`);
          }
        }
      }
      assert.deepEqual(gl.errors, []);
      assert.deepEqual(plain.errors, []);
    } finally {
      await gl.close();
      await plain.close();
    }
  }
});

// What goes up to the graphics processor, and what is put into the page's
// own canvas, while `during` runs: the bytes of each texture upload.
async function Uploads(page, during) {
  await page.evaluate(() => {
    window.flUploads = [];
    window.flPuts = 0;
  });
  await during();
  return page.evaluate(() => ({ uploads: window.flUploads, puts: window.flPuts }));
}

function CountUploads() {
  for (const Context of [window.WebGL2RenderingContext, window.WebGLRenderingContext]) {
    for (const name of ['texImage2D', 'texSubImage2D']) {
      const original = Context.prototype[name];
      Context.prototype[name] = function (...args) {
        const pixels = args.findLast((a) => ArrayBuffer.isView(a));
        window.flUploads?.push(pixels === undefined ? 'an element' : pixels.byteLength);
        return original.apply(this, args);
      };
    }
  }
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    if (window.flPuts !== undefined) ++window.flPuts;
    return put.apply(this, args);
  };
}

test('the WebGL monitor is sent only what changed: 1 KB of colours for a step of the cycling, the 64000 colour indexes for a new picture, a cell for the cursor\'s blink; the page\'s own canvas is filled when read', kWithWebGl, async () => {
  const native = await NativeRun(kNative, ['--seed', String(kSeed), '--keys', 'uur{snap}'], '30\n\n');
  const { page, errors, close } = await Open(`?seed=${kSeed}`, { viewport: kDesktop, instrument: CountUploads });
  try {
    await WaitForMode(page, 'text');
    const blinks = await Uploads(page, () => new Promise((resolve) => setTimeout(resolve, 1500)));
    assert.ok(blinks.uploads.length >= 2, `the cursor blinked: ${blinks.uploads}`);
    assert.ok(blinks.uploads.every((bytes) => bytes === 9 * 16 * 4), `a cell of RGBA a blink: ${blinks.uploads}`);
    await page.keyboard.type('30');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await WaitForMode(page, 'graphics');
    await page.keyboard.press('u');
    await page.keyboard.press('u');
    const turned = await Uploads(page, async () => {
      await page.keyboard.press('r');
      await page.waitForFunction(() => window.flUploads.includes(64000), { timeout: 5000 });
    });
    assert.ok(turned.uploads.every((bytes) => bytes === 64000), `a new picture: its indexes alone: ${turned.uploads}`);
    assert.equal(turned.puts, 0, 'the page\'s own canvas waits');
    await ExpectCanvas(page, native.screens[0], 'the page\'s own canvas, once read');
    const cycling = await Uploads(page, async () => {
      await page.keyboard.press('+');
      await new Promise((resolve) => setTimeout(resolve, 1000));
    });
    assert.ok(cycling.uploads.length > 20, `the colours cycled: ${cycling.uploads.length} uploads`);
    assert.ok(cycling.uploads.every((bytes) => bytes === 1024), `1 KB a step: ${[...new Set(cycling.uploads)]}`);
    assert.equal(cycling.puts, 0, 'the page\'s own canvas waits');
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test('a WebGL monitor that loses its context is drawn by a 2D canvas at once, the same pixels, and takes drags as before', kWithWebGl, async () => {
  const native = await NativeRun(kNative, ['--seed', String(kSeed), '--keys', 'uur{snap}'], '30\n\n');
  const { page, errors, close } = await Open(`?seed=${kSeed}`, { viewport: kDesktop });
  try {
    await WaitForMode(page, 'text');
    await page.keyboard.type('30');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await WaitForMode(page, 'graphics');
    for (const key of 'uur') await page.keyboard.press(key);
    await ExpectCanvas(page, native.screens[0], 'the view');
    const area = await Settled(page, 'sharp');
    const before = await MonitorPixels(page);
    const picture = await CanvasPixels(page);
    await page.evaluate(() => {
      const m = document.getElementById('monitor');
      (m.getContext('webgl2') ?? m.getContext('webgl')).getExtension('WEBGL_lose_context').loseContext();
    });
    await page.waitForFunction(() => document.body.dataset.monitor === '2d', { timeout: 5000 });
    assert.equal(await page.evaluate(() => document.getElementById('monitor') === monitor), true, 'one monitor');
    assert.deepEqual(await Settled(page, 'sharp'), area);
    assert.equal(FirstDifference(await MonitorPixels(page), before), null, 'the picture as it was');
    // A drag across the new monitor turns the view.
    const box = await page.$eval('#monitor', (m) => m.getBoundingClientRect().toJSON());
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 + 60, box.y + box.height / 2, { steps: 4 });
    await page.mouse.up();
    let turned = false;
    for (const start = Date.now(); !turned && Date.now() - start < 15000;) {
      turned = FirstDifference(await CanvasPixels(page), picture) !== null;
    }
    assert.ok(turned, 'the drag turned the picture');
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

// The grey dots of the monitor in each band of its rows: the first frame
// stands in while the program loads, its question on the top row.
async function StandInRows(page) {
  const { width, height, data } = await MonitorPixels(page);
  const lit = new Array(25).fill(0);
  for (let i = 0; i < data.length; i += 4) {
    if (data[i] === 0 && data[i + 1] === 0 && data[i + 2] === 0) continue;
    lit[Math.floor(Math.floor(i / 4 / width) * 25 / height)] += 1;
  }
  return lit;
}

test('before the program runs, its first frame stands in on the WebGL monitor, and in a browser that composites on the processor the page takes its 2D monitor', kWithWebGl, async () => {
  const slow = await ServeSite(kSite, { slowWasm: 400 });
  const native = await NativeRun(kNative, ['--seed', String(kSeed), '--keys', 'uur{snap}'], '30\n\n');
  try {
    for (const [what, args, monitor] of [['with compositing on the GPU process', undefined, /^webgl2?$/],
      ['compositing on the processor', ['--disable-gpu'], /^2d$/]]) {
      const browser = await LaunchBrowser(args);
      try {
        const { page, errors, close } = await FreshPage(browser, `${slow.url}?seed=${kSeed}`, { viewport: kDesktop });
        const loading = await StandInRows(page);
        assert.equal(await page.evaluate(() => document.body.dataset.runtime), undefined, `${what}: still loading`);
        assert.ok(loading[0] > 100 && loading.slice(2).every((n) => n === 0), `${what}: the question alone: ${loading}`);
        await WaitForMode(page, 'text');
        await page.waitForFunction(() => document.body.dataset.runtime === 'ready', { timeout: 20000 });
        // The page times its first frames once the program runs.
        await page.waitForFunction((m) => new RegExp(m).test(document.body.dataset.monitor), { timeout: 10000 },
          monitor.source).catch(() => {});
        await new Promise((resolve) => setTimeout(resolve, 2000));
        assert.match(await page.evaluate(() => document.body.dataset.monitor), monitor, what);
        await page.keyboard.type('30');
        await page.keyboard.press('Enter');
        await page.keyboard.press('Enter');
        await WaitForMode(page, 'graphics');
        for (const key of 'uur') await page.keyboard.press(key);
        await ExpectCanvas(page, native.screens[0], `${what}: the view`);
        const shown = await StandInRows(page);
        assert.ok(shown.filter((n) => n > 0).length >= 8, `${what}: the landscape on the monitor: ${shown}`);
        assert.deepEqual(errors, []);
        await close();
      } finally {
        await browser.close();
      }
    }
  } finally {
    await slow.close();
  }
});

test('a WebGL whose shaders do not build leaves the page a 2D monitor, which shows the screen', kWithWebGl, async () => {
  const Unbuilt = () => {
    for (const Context of [window.WebGL2RenderingContext, window.WebGLRenderingContext]) {
      const parameter = Context.prototype.getProgramParameter;
      Context.prototype.getProgramParameter = function (program, name) {
        return name === this.LINK_STATUS ? false : parameter.call(this, program, name);
      };
    }
  };
  const { page, errors, close } = await Open(`?seed=${kSeed}`, { viewport: kDesktop, instrument: Unbuilt });
  try {
    await WaitForMode(page, 'text');
    await page.waitForFunction(() => document.body.dataset.runtime === 'ready', { timeout: 20000 });
    assert.equal(await page.evaluate(() => document.body.dataset.monitor), '2d');
    const area = await Settled(page, 'sharp');
    const { width, data } = await MonitorPixels(page);
    let lit = 0;
    for (let y = area.y; y < area.y + Math.ceil(area.h / 25); ++y) {
      for (let x = area.x; x < area.x + area.w; ++x) lit += data[(y * width + x) * 4] > 0;
    }
    assert.ok(lit > 100, `the question on the monitor: ${lit} dots`);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});
