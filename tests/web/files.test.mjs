// The page's files against the native program's of the same seed and keys:
// "Save picture" against {snap}'s PNG (decoded pixels), "Save models"
// against {mesh}'s STL (bytes) and glb (its JSON and binary chunks), and
// "Record" against --record's GIF (the frames decoded, their loop and
// delays' unit); "Record" as a video (its streams and its sound, read by
// ffprobe and ffmpeg); and the native program's WebM and MP4 played by
// chromium.
//   FL_SITE=build-web/site FL_NATIVE=build/fractal-landscape node --test tests/web/files.test.mjs
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readFile, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { PNG } from 'pngjs';
import omggif from 'omggif';
import {
  OpenPage, WaitForMode, ExpectCanvas, kDesktop, kPhone, kNative,
} from './harness.mjs';
import { ShareSiteAndBrowser } from './shared_browser.mjs';

const kSeed = 4242;

let site;
let browser;
const folders = [];
ShareSiteAndBrowser((served, launched) => {
  site = served;
  browser = launched;
});
after(async () => {
  for (const folder of folders) await rm(folder, { recursive: true, force: true });
});

async function Folder(prefix) {
  const folder = await mkdtemp(path.join(tmpdir(), prefix));
  folders.push(folder);
  return folder;
}

// The native program headless in a folder of its own, which it returns.
async function Native(args, input) {
  const dir = await Folder('fl-native-files-');
  const run = spawnSync(kNative, ['--headless', '--snap-dir', dir, ...args], {
    input, cwd: dir, encoding: 'latin1', timeout: 60000,
  });
  if (run.status !== 0) throw new Error(`native run failed (${run.status}): ${run.stderr}`);
  return dir;
}

// A page whose downloads land in a folder of its own.
async function PageWithDownloads(viewport = kDesktop) {
  const downloads = await Folder('fl-downloads-');
  const context = await browser.createBrowserContext({ downloadBehavior: { policy: 'allow', downloadPath: downloads } });
  const opened = await OpenPage(context, `${site.url}?seed=${kSeed}`, viewport);
  await opened.open();
  return { ...opened, downloads, close: () => context.close() };
}

// Waits for the download `name` to be whole in `folder`; its bytes.
async function Downloaded(folder, name, timeout = 15000) {
  const start = Date.now();
  for (;;) {
    const names = await readdir(folder);
    if (names.includes(name) && !names.some((n) => n.endsWith('.crdownload'))) {
      const bytes = await readFile(path.join(folder, name));
      if (bytes.length > 0) return bytes;
    }
    if (Date.now() - start > timeout) throw new Error(`no download ${name} (the folder holds ${names.join(', ')})`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// A PNG's pHYs: [across, down] pixels per unit, or null without one.
function PixelShape(pngBytes) {
  for (let at = 8; at + 8 <= pngBytes.length;) {
    const length = pngBytes.readUInt32BE(at);
    if (pngBytes.toString('latin1', at + 4, at + 8) === 'pHYs') {
      return [pngBytes.readUInt32BE(at + 8), pngBytes.readUInt32BE(at + 12)];
    }
    at += 12 + length;
  }
  return null;
}

function Rgba(pngBytes) {
  const png = PNG.sync.read(pngBytes);
  return { width: png.width, height: png.height, data: Array.from(png.data) };
}

async function Answer(page, granularity, palette) {
  await WaitForMode(page, 'text');
  await page.keyboard.type(granularity);
  await page.keyboard.press('Enter');
  await page.keyboard.type(palette);
  await page.keyboard.press('Enter');
  await WaitForMode(page, 'graphics');
}

// The chunks of a glb: its JSON, parsed, and its binary buffer.
function GlbChunks(bytes) {
  assert.equal(bytes.toString('latin1', 0, 4), 'glTF');
  assert.equal(bytes.readUInt32LE(8), bytes.length, 'the length in the header');
  const jsonLength = bytes.readUInt32LE(12);
  assert.equal(bytes.readUInt32LE(16), 0x4e4f534a, 'the JSON chunk first');
  const json = JSON.parse(bytes.toString('utf8', 20, 20 + jsonLength).trimEnd());
  const at = 20 + jsonLength;
  const binLength = bytes.readUInt32LE(at);
  assert.equal(bytes.readUInt32LE(at + 4), 0x004e4942, 'then the binary chunk');
  return { json, bin: bytes.subarray(at + 8, at + 8 + binLength) };
}

// Every frame of a GIF as shown, the frames drawn over one another as the
// file's disposal says; with each frame's delay and the loop count.
function GifFrames(bytes) {
  const reader = new omggif.GifReader(new Uint8Array(bytes));
  const frames = [];
  let canvas = new Uint8Array(reader.width * reader.height * 4);
  for (let i = 0; i < reader.numFrames(); ++i) {
    const info = reader.frameInfo(i);
    assert.ok(info.disposal <= 1, `frame ${i} stays as drawn (disposal ${info.disposal})`);
    reader.decodeAndBlitFrameRGBA(i, canvas);
    frames.push({ delay: info.delay, pixels: Buffer.from(canvas).toString('base64') });
    canvas = new Uint8Array(canvas);
  }
  return { width: reader.width, height: reader.height, loop: reader.loopCount(), frames };
}

test('Save picture gives screenshot-001.png, then 002, with the pixels and colours of the screen as the native {snap} writes them', async () => {
  // Two pictures: the first, and after the next palette and turns.
  const dir = await Native(['--seed', String(kSeed), '--keys', '{snap}]uur{snap}'], '30\n\n');
  const expected = [Rgba(await readFile(path.join(dir, 'screen-001.png'))),
    Rgba(await readFile(path.join(dir, 'screen-002.png')))];
  const { page, errors, downloads, close } = await PageWithDownloads();
  try {
    assert.equal(await page.$eval('#save-picture', (b) => b.disabled), true, 'nothing to save at the questions');
    await Answer(page, '30', '');
    await ExpectCanvas(page, expected[0], 'the first picture');
    await page.click('#save-picture');
    const first = await Downloaded(downloads, 'screenshot-001.png');
    assert.deepEqual(Rgba(first), expected[0]);
    // The screen's pixels, 1.2 times as tall as wide, as {snap} tells them.
    assert.deepEqual(PixelShape(first), [6, 5]);
    assert.deepEqual(PixelShape(await readFile(path.join(dir, 'screen-001.png'))), [6, 5]);
    for (const key of [']', 'u', 'u', 'r']) await page.keyboard.press(key);
    await ExpectCanvas(page, expected[1], 'the second picture');
    // The keyboard's way to the button: Tab to it, Enter.
    await page.focus('#save-picture');
    await page.keyboard.press('Enter');
    assert.deepEqual(Rgba(await Downloaded(downloads, 'screenshot-002.png')), expected[1]);
    assert.equal(await page.$eval('#large-status', (e) => e.textContent), 'screenshot-002.png saved, 320 x 200');
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test('Save models gives landscape-001.stl, the native {mesh} STL byte for byte, and landscape-001.glb, its model', async () => {
  const dir = await Native(['--seed', String(kSeed), '--keys', '{mesh}'], '40\nLANDSCAP\n');
  const stl = await readFile(path.join(dir, 'landscape-001.stl'));
  const glb = GlbChunks(await readFile(path.join(dir, 'landscape-001.glb')));
  const { page, errors, downloads, close } = await PageWithDownloads();
  try {
    await Answer(page, '40', 'LANDSCAP');
    await page.click('#save-models');
    const pageStl = await Downloaded(downloads, 'landscape-001.stl');
    assert.equal(pageStl.length, stl.length);
    assert.ok(pageStl.equals(stl), 'the STL bytes');
    const pageGlb = GlbChunks(await Downloaded(downloads, 'landscape-001.glb'));
    assert.deepEqual(pageGlb.json, glb.json);
    assert.ok(pageGlb.bin.equals(glb.bin), 'the binary buffer: points, normals, colours, triangles');
    assert.ok(glb.json.meshes[0].primitives.length === 2 && glb.bin.length > 100000, 'a whole model');
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test('Record from the questions to the second view gives recording-001.gif with the frames of --record, looping forever', async () => {
  // The first picture, turned, then the next palette: a frame of colours
  // of its own.  The native run's clock is the script's, the page's the
  // browser's, so the delays differ; the pictures and their order do not.
  const dir = await Native(['--seed', String(kSeed), '--keys', '{wait 300}uur{wait 300}]{wait 300}',
    '--record', 'native.gif'], '30\n\n');
  const native = GifFrames(await readFile(path.join(dir, 'native.gif')));
  const { page, errors, downloads, close } = await PageWithDownloads(kPhone);
  try {
    await WaitForMode(page, 'text');
    await page.select('#record-format', 'gif');
    const box = await (await page.$('#record')).boundingBox();
    assert.ok(box.width >= 44 && box.height >= 44, `Record is ${box.width} x ${box.height} on a touch screen`);
    await page.tap('#record');
    await page.waitForFunction(() => document.getElementById('record').getAttribute('aria-pressed') === 'true');
    assert.equal(await page.$eval('#record', (b) => b.textContent), 'Stop recording');
    await page.keyboard.type('30');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await WaitForMode(page, 'graphics');
    await new Promise((resolve) => setTimeout(resolve, 300));
    for (const key of ['u', 'u', 'r']) await page.keyboard.press(key);
    await new Promise((resolve) => setTimeout(resolve, 300));
    await page.keyboard.press(']');
    await new Promise((resolve) => setTimeout(resolve, 300));
    await page.tap('#record');
    const recorded = GifFrames(await Downloaded(downloads, 'recording-001.gif'));
    assert.equal(await page.$eval('#record', (b) => b.getAttribute('aria-pressed')), 'false');
    assert.equal(recorded.width, 320);
    assert.equal(recorded.height, 200);
    assert.equal(native.loop, 0, 'the native file loops forever');
    assert.equal(recorded.loop, 0, 'and so does the page\'s');
    assert.ok(native.frames.length >= 3, `${native.frames.length} native frames`);
    assert.deepEqual(recorded.frames.map((f) => f.pixels), native.frames.map((f) => f.pixels),
      'the same pictures in the same order');
    for (const f of recorded.frames) assert.ok(f.delay > 0 && f.delay % 2 === 0, `a delay of ${f.delay} cs`);
    // The page recorded about 0.9 s of views, in steps of 20 ms.
    const total = recorded.frames.reduce((sum, f) => sum + f.delay, 0);
    assert.ok(total >= 80 && total < 1000, `${total} cs recorded`);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

// What ffprobe finds in a file: its streams' codecs, the length in seconds.
function Probe(file) {
  const run = spawnSync('ffprobe', ['-v', 'error', '-show_entries', 'stream=codec_type,codec_name:format=duration',
    '-of', 'json', file], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`ffprobe: ${run.stderr}`);
  const probed = JSON.parse(run.stdout);
  return {
    streams: Object.fromEntries(probed.streams.map((st) => [st.codec_type, st.codec_name])),
    seconds: Number(probed.format.duration),
  };
}

// The loudest sample of a file's sound, in dB below full scale.
function PeakDb(file) {
  const run = spawnSync('ffmpeg', ['-hide_banner', '-i', file, '-map', '0:a', '-af', 'volumedetect', '-f', 'null', '-'],
    { encoding: 'utf8' });
  const peak = /max_volume: (-?[\d.]+) dB/.exec(run.stderr);
  if (peak === null) throw new Error(`no sound measured: ${run.stderr}`);
  return Number(peak[1]);
}

const kHaveFfmpeg = spawnSync('ffprobe', ['-version']).status === 0;

test('Record as a video gives recording-001.webm with the screen and the speaker\'s tune', { skip: !kHaveFfmpeg && 'no ffprobe' }, async () => {
  const { page, errors, downloads, close } = await PageWithDownloads();
  try {
    await WaitForMode(page, 'text');
    assert.equal(await page.$eval('#record-format', (s) => s.value), 'webm', 'a video unless GIF is chosen');
    await page.click('#record');
    await page.waitForFunction(() => document.getElementById('record').getAttribute('aria-pressed') === 'true');
    assert.equal(await page.$eval('#record-format', (s) => s.disabled), true, 'the choice holds while it records');
    await page.keyboard.type('150');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await WaitForMode(page, 'graphics');
    await page.keyboard.press('2');
    await new Promise((resolve) => setTimeout(resolve, 2000));
    await page.click('#record');
    const bytes = await Downloaded(downloads, 'recording-001.webm');
    assert.equal(await page.$eval('#record', (b) => b.textContent), 'Record');
    const file = path.join(downloads, 'recording-001.webm');
    const { streams, seconds } = Probe(file);
    assert.equal(bytes.readUInt32BE(0), 0x1a45dfa3, 'a Matroska file');
    assert.ok(['vp8', 'vp9'].includes(streams.video), `pictures in ${streams.video}`);
    assert.equal(streams.audio, 'opus');
    // MediaRecorder's WebM names no length; ffprobe then reads to the end.
    assert.ok(!(seconds < 1.5), `${seconds} s recorded`);
    const peak = PeakDb(file);
    assert.ok(peak > -40, `the tune is heard: its peak is ${peak} dB`);
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});

test('chromium plays the native WebM and MP4 at 4:3 (the MP4 where this chromium has H.264)', { skip: !kHaveFfmpeg && 'no ffprobe' }, async (t) => {
  const dir = await Native(['--seed', String(kSeed), '--keys', '2{wait 2000}x', '--record', 'run.webm'], '30\n\n');
  spawnSync(kNative, ['--headless', '--seed', String(kSeed), '--keys', '2{wait 2000}x', '--record', 'run.mp4'],
    { input: '30\n\n', cwd: dir, timeout: 60000 });
  const page = await browser.newPage();
  try {
    for (const [name, type] of [['run.webm', 'video/webm; codecs="vp9, opus"'], ['run.mp4', 'video/mp4; codecs="avc1.64001f, mp4a.40.2"']]) {
      const bytes = (await readFile(path.join(dir, name))).toString('base64');
      const canPlay = await page.evaluate((ty) => document.createElement('video').canPlayType(ty), type);
      if (canPlay === '') {
        t.diagnostic(`this chromium cannot play ${type}`);
        assert.equal(name, 'run.mp4', 'WebM plays in every chromium');
        continue;
      }
      const played = await page.evaluate(async (b64, ty) => {
        const data = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
        const video = document.createElement('video');
        video.muted = true;
        video.src = URL.createObjectURL(new Blob([data], { type: ty }));
        document.body.append(video);
        await video.play();
        const start = performance.now();
        while (video.currentTime < 0.5 && performance.now() - start < 15000) {
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
        const result = { time: video.currentTime, width: video.videoWidth, height: video.videoHeight };
        video.remove();
        return result;
      }, bytes, type.split(';')[0]);
      t.diagnostic(`${name} (${canPlay}): played to ${played.time} s, shown at ${played.width} x ${played.height}`);
      assert.ok(played.time >= 0.5, `${name} played to ${played.time} s`);
      assert.ok(Math.abs(played.width / played.height - 4 / 3) < 0.01, `${name} shown at ${played.width} x ${played.height}`);
    }
  } finally {
    await page.close();
  }
});
