// What the browser tests share: a static server for the site, Debian's
// chromium through puppeteer-core, and the native program's headless
// pictures to compare the canvas with.
import { createServer } from 'node:http';
import { readFile, mkdtemp, rm } from 'node:fs/promises';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { PNG } from 'pngjs';

// The tree, the built site and the native program the tests compare with
// (FL_SITE and FL_NATIVE name others).
export const kRepo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
export const kSite = path.resolve(process.env.FL_SITE ?? path.join(kRepo, 'build-web/site'));
export const kNative = path.resolve(process.env.FL_NATIVE ?? path.join(kRepo, 'build/fractal-landscape'));

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

// Serves `root` on a free port of 127.0.0.1; resolves to { url, close }.
// `slowWasm` sends the .wasm in pieces `slowWasm` ms apart, as a slow
// network would.  `isolated` makes the page cross-origin isolated, whose
// performance.now() counts in microseconds rather than tenths of a
// millisecond.
export async function ServeSite(root, { slowWasm = 0, isolated = false } = {}) {
  const isolation = isolated
    ? { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' }
    : {};
  const server = createServer(async (request, response) => {
    const urlPath = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(root, urlPath.endsWith('/') ? urlPath + 'index.html' : urlPath);
    if (!file.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': kTypes[path.extname(file)] ?? 'application/octet-stream',
        'Content-Length': body.length,
        ...isolation,
      });
      if (slowWasm > 0 && file.endsWith('.wasm')) {
        const pieces = 8;
        for (let i = 0; i < pieces; ++i) {
          response.write(body.subarray(Math.floor(i * body.length / pieces), Math.floor((i + 1) * body.length / pieces)));
          await new Promise((resolve) => setTimeout(resolve, slowWasm));
        }
        response.end();
        return;
      }
      response.end(body);
    } catch {
      response.writeHead(404).end('not found');
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

export const kChromium = process.env.FL_CHROMIUM ?? '/usr/bin/chromium';

// Root needs --no-sandbox; there is no sound device, and no GPU: WebGL and
// the compositing are SwiftShader's, on the processor but in the browser's
// GPU process, as a GPU would take them off the page's main thread.  (With
// --disable-gpu this chromium still gives WebGL, but composites on the
// processor, reading each WebGL frame back on the main thread; the page then
// takes its 2D monitor.)  `args` in place of those two.
export const kGpuArgs = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
export function LaunchBrowser(gpuArgs = kGpuArgs) {
  return puppeteer.launch({
    executablePath: kChromium,
    headless: true,
    args: ['--no-sandbox', ...gpuArgs, '--autoplay-policy=no-user-gesture-required', '--mute-audio'],
  });
}

// Run in a page before its scripts: the browser gives it no WebGL, as some
// browsers do, so that its monitor is a 2D canvas.
export function RefuseWebGl() {
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
    return kind.startsWith('webgl') || kind === 'experimental-webgl' ? null : getContext.call(this, kind, ...rest);
  };
}
// FL_MONITOR=2d runs every test with the 2D monitor.
const kRefuseWebGl = process.env.FL_MONITOR === '2d';

// The viewports the page is tried at: a desktop's, and a phone's (puppeteer's
// mobile emulation) in either orientation.
export const kDesktop = { width: 960, height: 800, deviceScaleFactor: 1 };
export const kPhone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
export const kPhoneLandscape = { ...kPhone, width: 844, height: 390, isLandscape: true };

// Run in a page before its scripts: the time of every picture put on the
// monitor (drawn by WebGL, or scaled and put), in window.flPresents.
export function CountPresents() {
  window.flPresents = [];
  const watch = setInterval(() => {
    if (!window.Module?.flPage) return;
    clearInterval(watch);
    for (const name of ['draw', 'show']) {
      const put = Module.flPage[name];
      Module.flPage[name] = (...args) => {
        window.flPresents.push(performance.now());
        return put(...args);
      };
    }
  }, 0);
}

// The calls of bench/web/page_bench.cpp, made in turn in a page opened with
// ?bench: each { call: [name, argument...] } gets back its time in ms and
// the screen's checksum after it, with its own fields kept.
export function ReplayInPage(page, calls) {
  return page.evaluate((calls) => calls.map((c) => {
    const [call, a, b, d] = c.call;
    const t = performance.now();
    if (call === 'start') Module._fl_bench_start();
    else if (call === 'new') Module._fl_bench_new_landscape(a, b);
    else if (call === 'redraw') Module._fl_bench_redraw(a);
    else Module._fl_bench_view(a, b, d);
    const ms = performance.now() - t;
    return { ...c, ms, sum: Module._fl_bench_screen_sum() >>> 0 };
  }), calls);
}

// A page with every console error and uncaught exception collected.
export async function OpenPage(browser, url, viewport = kDesktop) {
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('requestfailed', (request) => errors.push(`request failed: ${request.url()}`));
  await page.setViewport(viewport);
  if (kRefuseWebGl) await page.evaluateOnNewDocument(RefuseWebGl);
  return { page, errors, open: () => page.goto(url, { waitUntil: 'load' }) };
}

// The program's own canvas, 320 x 200 or 720 x 400 (not the monitor, which
// shows it scaled): { width, height, data }.  The page fills it when it is
// read (ScreenCanvas); before the page's script, it is as the page has it.
export async function CanvasPixels(page) {
  return page.evaluate(() => {
    const canvas = typeof ScreenCanvas === 'function' ? ScreenCanvas() : document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    return { width: canvas.width, height: canvas.height, data: Array.from(data) };
  });
}

// Waits until the canvas shows `mode` ("text" or "graphics"); for the text
// screen also until the first character cell shows something (a prompt).
export async function WaitForMode(page, mode, timeout = 20000) {
  await page.waitForFunction((m) => document.body.dataset.mode === m, { timeout }, mode);
  if (mode !== 'text') return;
  await page.waitForFunction(() => {
    const canvas = typeof ScreenCanvas === 'function' ? ScreenCanvas() : document.getElementById('screen');
    const w = canvas.width / 80, h = canvas.height / 25;
    const data = canvas.getContext('2d').getImageData(0, 0, w, h).data;
    for (let i = 0; i < data.length; i += 4) if (data[i] || data[i + 1] || data[i + 2]) return true;
    return false;
  }, { timeout, polling: 50 });
}

// A page in a browser context of its own (no state shared between tests),
// `instrument` run in it before the page's own scripts.
export async function FreshPage(browser, url, { viewport = kDesktop, instrument } = {}) {
  const context = await browser.createBrowserContext();
  const opened = await OpenPage(context, url, viewport);
  if (instrument) await opened.page.evaluateOnNewDocument(instrument);
  await opened.open();
  return { ...opened, context, close: () => context.close() };
}

// Waits until the canvas holds exactly `expected`; on time-out, fails
// naming the first pixel that differs.
export async function ExpectCanvas(page, expected, what) {
  await page.evaluate((e) => { window.flExpected = e; }, expected);
  const equal = await page
    .waitForFunction(() => {
      const e = window.flExpected;
      const canvas = typeof ScreenCanvas === 'function' ? ScreenCanvas() : document.getElementById('screen');
      if (canvas.width !== e.width || canvas.height !== e.height) return false;
      const data = canvas.getContext('2d').getImageData(0, 0, e.width, e.height).data;
      for (let i = 0; i < data.length; ++i) if (data[i] !== e.data[i]) return false;
      return true;
    }, { timeout: 15000, polling: 100 })
    .then(() => true, () => false);
  if (!equal) throw new Error(`${what}: ${FirstDifference(await CanvasPixels(page), expected)}`);
}

// Waits until one of the text screen's lines (as the page gives them to
// assistive technology) is `text`.
export async function WaitForLine(page, text) {
  await page.waitForFunction((t) => [...document.getElementById('lines').children]
    .some((c) => c.textContent === t), { timeout: 10000 }, text);
}

// An element's box in CSS pixels.
export function Box(page, selector) {
  return page.$eval(selector, (e) => e.getBoundingClientRect().toJSON());
}

// A tap at an element's middle, once it is scrolled into its panel's view.
export async function Tap(page, selector) {
  await page.$eval(selector, (e) => e.scrollIntoView({ block: 'nearest' }));
  const box = await Box(page, selector);
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// The text screen's lines as the page gives them to assistive technology.
export function ScreenLines(page) {
  return page.$eval('#lines', (e) => [...e.children].map((c) => c.textContent));
}

// A PNG file's pixels as RGBA: { width, height, data }.
export function DecodePng(bytes) {
  const png = PNG.sync.read(bytes);
  return { width: png.width, height: png.height, data: Array.from(png.data) };
}

// The files `prefix`-001.png, -002.png, ... in `dir`, decoded, up to the first missing.
async function NumberedPngs(dir, prefix) {
  const out = [];
  for (let n = 1; ; ++n) {
    let bytes;
    try {
      bytes = await readFile(path.join(dir, `${prefix}-${String(n).padStart(3, '0')}.png`));
    } catch {
      return out;
    }
    out.push(DecodePng(bytes));
  }
}

// Runs the native program headless with `args` and standard input `input`;
// returns its stdout, the screen PNGs it wrote ({snap}) and its large
// pictures ({big WxH}), decoded to RGBA.
export async function NativeRun(binary, args, input) {
  const dir = await mkdtemp(path.join(tmpdir(), 'fl-native-'));
  try {
    const run = spawnSync(binary, ['--headless', '--snap-dir', dir, ...args], {
      input,
      encoding: 'latin1',
      timeout: 60000,
    });
    if (run.status !== 0) throw new Error(`native run failed (${run.status}): ${run.stderr}`);
    const screens = await NumberedPngs(dir, 'screen');
    const pictures = await NumberedPngs(dir, 'picture');
    return { stdout: run.stdout, screens, pictures, dir };
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

// The first pixel where two RGBA images differ, or null when they are equal.
export function FirstDifference(a, b) {
  if (a.width !== b.width || a.height !== b.height) return `size ${a.width}x${a.height} vs ${b.width}x${b.height}`;
  for (let i = 0; i < a.data.length; ++i) {
    if (a.data[i] !== b.data[i]) {
      const pixel = i >> 2;
      return `pixel (${pixel % a.width}, ${Math.floor(pixel / a.width)}) channel ${i & 3}: ${a.data[i]} vs ${b.data[i]}`;
    }
  }
  return null;
}

// Records what the page asks of Web Audio: the contexts, the oscillators
// with every frequency set, and the targets of every gain ramp.
export function InstrumentAudio() {
  const log = { contexts: [], oscillators: [], ramps: [] };
  window.flAudioLog = log;
  const Original = window.AudioContext;
  window.AudioContext = class extends Original {
    constructor(...args) {
      super(...args);
      log.contexts.push(this);
    }
    createOscillator() {
      const oscillator = super.createOscillator();
      const entry = { type: () => oscillator.type, frequencies: [] };
      log.oscillators.push(entry);
      const set = oscillator.frequency.setValueAtTime.bind(oscillator.frequency);
      oscillator.frequency.setValueAtTime = (value, time) => {
        entry.frequencies.push(value);
        return set(value, time);
      };
      return oscillator;
    }
    createGain() {
      const gain = super.createGain();
      const index = log.ramps.length;
      log.ramps.push([]);
      const target = gain.gain.setTargetAtTime.bind(gain.gain);
      gain.gain.setTargetAtTime = (value, time, constant) => {
        log.ramps[index].push(value);
        return target(value, time, constant);
      };
      return gain;
    }
  };
}

// The dialogue's two questions as the page's text screen shows them.
export const kPrompt = 'Granularity(Negative val quits):';
export const kPalettePrompt = 'Palette file name(Enter uses default = VOLCANO):';
