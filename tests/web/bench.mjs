// The page's speed in headless chromium beside the native program's: the
// same calls (bench/web/page_bench.cpp) with the same seeds and views, a new
// landscape with its first picture and a redraw ("r" after a turn), timed
// around each call (performance.now() in a cross-origin isolated page,
// std::chrono natively), medians at each granularity and their ratio; the
// pace of the view loop and how busy the page is while it waits; a turned
// view redrawn with the keys, in a desktop window and on a phone, beside
// the native program; the size of the site's files, raw, gzip'd and
// brotli'd; and a drag on a slow phone (DragBench below), which `--drag`
// measures alone (`--keys` the turned view alone).
//   node tests/web/bench.mjs [--drag | --keys] [build-web/site] [runs] [build/native_page_bench]
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { availableParallelism, tmpdir } from 'node:os';
import { spawn, spawnSync } from 'node:child_process';
import { createInterface } from 'node:readline';
import { gzipSync, brotliCompressSync, constants as zlib } from 'node:zlib';
import path from 'node:path';
import {
  ServeSite, LaunchBrowser, OpenPage, ReplayInPage, CountPresents, NativeRun, ExpectCanvas, WaitForMode, kPhone,
} from './harness.mjs';

// Both sides on one processor, the last: the machine's other work then
// slows them alike, and neither moves between processors as it runs (the
// browser's GPU process beside it, GpuProcessApart).  The drag runs as a
// phone's browser would, on as many as it takes.
if (!process.argv.includes('--drag') && process.env.FL_BENCH_CPU === undefined &&
    spawnSync('taskset', ['-V']).status === 0) {
  const cpu = String(availableParallelism() - 1);
  const pinned = spawnSync('taskset', ['-c', cpu, process.execPath, ...process.argv.slice(1)],
    { stdio: 'inherit', env: { ...process.env, FL_BENCH_CPU: cpu } });
  process.exit(pinned.status ?? 1);
}

// The browser's GPU process (SwiftShader: the WebGL monitor's drawing and
// the compositing, on as many threads as it takes) on the processors other
// than the pinned one, as a phone's or a desktop's GPU is beside its
// processor.
function GpuProcessApart(browser) {
  if (process.env.FL_BENCH_CPU === undefined) return;
  const processes = spawnSync('ps', ['-eo', 'pid=,ppid=,args='], { encoding: 'utf8' }).stdout.trim().split('\n')
    .map((line) => line.trim().match(/^(\d+)\s+(\d+)\s+(.*)$/)).filter((m) => m !== null);
  const ours = new Set([String(browser.process().pid)]);
  for (let grown = true; grown;) {
    grown = false;
    for (const [, pid, parent] of processes) {
      if (!ours.has(parent) || ours.has(pid)) continue;
      ours.add(pid);
      grown = true;
    }
  }
  const gpu = processes.filter(([, pid, , args]) => ours.has(pid) && args.includes('--type=gpu-process')).map((m) => m[1]);
  const pinned = Number(process.env.FL_BENCH_CPU);
  const cpu = pinned > 0 ? `0-${pinned - 1}` : '0';
  for (const pid of gpu) spawnSync('taskset', ['-a', '-p', '-c', cpu, pid], { stdio: 'ignore' });
}

const dragOnly = process.argv.includes('--drag');
const keysOnly = process.argv.includes('--keys');
const positional = process.argv.slice(2).filter((a) => a !== '--drag' && a !== '--keys');
const siteDir = path.resolve(positional[0] ?? 'build-web/site');
const runs = Number(positional[1] ?? 25);
const nativeBench = path.resolve(positional[2] ?? 'build/native_page_bench');
const nativeProgram = path.join(path.dirname(nativeBench), 'fractal-landscape');
const kGranularities = [0, 5, 30, 100, 300, 1000, 32767];
// The runs at a granularity are split into short rounds, the native
// program's and the page's taking turns, so that both meet the machine's
// other work alike.
const kRounds = Math.max(1, Math.ceil(runs / 5));

// The calls both sides make, a granularity's round at a time: [call,
// argument...].  A few new landscapes first, untimed, so that the page's
// engine has compiled that granularity's code fully and both have it in
// their caches; then new landscapes with seeds from 4242 on, each followed
// by a redraw after i turns of 11 degrees, and by one of kTurnedViews.
// Those are turned about every axis, where a rough landscape costs most:
// the survey's worst views on either row pass, and the keys' view below.
const kTurnedViews = [[165, 294, 228], [198, 294, 195], [338, 338, 0]];
const rounds = [];
for (const granularity of kGranularities) {
  for (let round = 0; round < kRounds; ++round) {
    const calls = [];
    for (let i = 0; i < (round === 0 ? 20 : 2); ++i) calls.push({ call: ['new', granularity, 1000 + i] });
    for (let i = round; i < runs; i += kRounds) {
      calls.push({ call: ['new', granularity, 4242 + i], granularity, kind: 'newLandscape' });
      calls.push({ call: ['redraw', i % 36], granularity, kind: 'redraw' });
      calls.push({ call: ['view', ...kTurnedViews[i % kTurnedViews.length]], granularity, kind: 'turned' });
    }
    rounds.push(calls);
  }
}
// A turned view (nnhh from the first one) in live turning, redrawn by
// kPresses key presses of each kind: r (clear and draw the same picture,
// which the page then has nothing new to show), u and n in turn (each
// turns and draws a new picture, which the page shows), against c (clear:
// after the first, nothing to draw or show).  The difference per press
// from c is what a redraw costs, with showing its picture for u and n.  In
// the page the presses come kSpacingMs apart, more than a frame, so that
// each is drawn and shown on its own, and the main thread's busy time is
// taken over a window of fixed length, so that the view loop's own waking
// weighs the same in every one; the best of kKeyRounds windows.  Natively,
// the headless program's processor time from start to end, the best of
// kKeyRounds + 1.
const kTurnedView = 'view=338,338,0';
const kPresses = 60;
const kSpacingMs = 25;
const kKeyRounds = 4;
const kKeys = { r: 'r'.repeat(kPresses), un: 'un'.repeat(kPresses / 2), c: 'c'.repeat(kPresses) };
const kViewports = [
  { name: '1366 x 768', viewport: { width: 1366, height: 768, deviceScaleFactor: 1 } },
  { name: '390 x 844 at 3x', viewport: kPhone },
];
// ms per press of r and of u/n beyond c.
const NativeKeysMs = (granularity) => {
  const best = {};
  for (const [kind, keys] of Object.entries(kKeys)) {
    best[kind] = Infinity;
    for (let round = 0; round < kKeyRounds + 1; ++round) {
      // Apart in program time as in the page, so that no turns are gathered.
      const script = [...keys].join(`{wait ${kSpacingMs}}`);
      // The processor time the program took (user and system, all its
      // threads, from bash's `times`): its waits and the machine's other
      // work do not count, as the page's idle time does not.
      const run = spawnSync('bash', ['-c', '"$@" >/dev/null && times', 'bench', nativeProgram,
        '--headless', '--live', '--view', `seed=4242&g=${granularity}&${kTurnedView}`, '--keys', script],
      { encoding: 'utf8' });
      if (run.status !== 0) throw new Error(`${nativeProgram} failed (${run.status})`);
      const children = run.stdout.trim().split('\n').pop().match(/(\d+)m([\d.]+)s (\d+)m([\d.]+)s/);
      if (!children) throw new Error(`no processor times from bash: ${run.stdout}`);
      const ms = 1000 * (60 * Number(children[1]) + Number(children[2]) + 60 * Number(children[3]) + Number(children[4]));
      best[kind] = Math.min(best[kind], ms);
    }
  }
  return { r: (best.r - best.c) / kPresses, un: (best.un - best.c) / kPresses };
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// The same presses in the desktop program's window (--scale 3, 960 x 720,
// on a private Xvfb; its renderer's drawing on threads of its own, as a
// GPU's), where every new picture is scaled and shown as on a desktop: the
// main thread's time on the processor (/proc's schedstat) from the view's
// start, past its first picture, to the script's end ({brk}, which the
// window then holds until dismissed), ms per press beyond c, the best of
// kKeyRounds + 1.  null where there is no Xvfb.
const kWindowDisplay = ':97';
let windowServer = null;
const WindowKeysMs = async (granularity) => {
  if (windowServer === null) {
    if (spawnSync('which', ['Xvfb']).status !== 0) return null;
    windowServer = spawn('Xvfb', [kWindowDisplay, '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
    windowServer.unref();
    await sleep(1000);
  }
  const config = await mkdtemp(path.join(tmpdir(), 'fl-bench-'));
  const best = {};
  for (const [kind, keys] of Object.entries(kKeys)) {
    best[kind] = Infinity;
    for (let round = 0; round < kKeyRounds + 1; ++round) {
      const script = `{wait 800}${[...keys].join(`{wait ${kSpacingMs}}`)}{brk}`;
      const child = spawn(nativeProgram, ['--scale', '3', '--mute', '--live', '--view',
        `seed=4242&g=${granularity}&${kTurnedView}`, '--keys', script], {
        stdio: ['ignore', 'pipe', 'pipe'],
        env: { ...process.env, DISPLAY: kWindowDisplay, SDL_AUDIODRIVER: 'dummy', XDG_CONFIG_HOME: config },
      });
      let said = '';
      child.stdout.on('data', (d) => { said += d; });
      child.stderr.on('data', (d) => { said += d; });
      const until = async (text) => {
        for (let i = 0; i < 600 && !said.includes(text); ++i) await sleep(25);
        if (!said.includes(text)) throw new Error(`the window's program never said "${text}": ${said}`);
      };
      const mainThreadNs = async () =>
        Number((await readFile(`/proc/${child.pid}/task/${child.pid}/schedstat`, 'utf8')).split(' ')[0]);
      try {
        await until('Palette file name');
        await sleep(500);  // its first picture drawn and shown, the script still waiting
        const start = await mainThreadNs();
        await until('^C');
        best[kind] = Math.min(best[kind], ((await mainThreadNs()) - start) / 1e6);
      } finally {
        child.kill();
      }
    }
  }
  await rm(config, { recursive: true, force: true });
  return { r: (best.r - best.c) / kPresses, un: (best.un - best.c) / kPresses };
};
const monitorsMeasured = new Set();  // the page's monitor: webgl2, webgl or 2d
async function PageKeysMs(browser, url, viewport, granularity) {
  const turned = await OpenPage(browser, `${url}?seed=4242&g=${granularity}&${kTurnedView}&live=1`, viewport);
  await turned.page.evaluateOnNewDocument(CountPresents);
  await turned.open();
  GpuProcessApart(browser);
  await turned.page.waitForFunction(() => document.body.dataset.mode === 'graphics', { timeout: 30000 });
  const cdp = await turned.page.createCDPSession();
  await cdp.send('Performance.enable');
  const taskSeconds = async () =>
    (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const windowMs = kPresses * kSpacingMs + 500;
  const presses = async (keys) => {
    const presents = await turned.page.evaluate(() => window.flPresents.length);
    const before = await taskSeconds();
    const start = performance.now();
    for (let i = 0; i < keys.length; ++i) {
      await turned.page.keyboard.press(keys[i]);
      await sleep(start + (i + 1) * kSpacingMs - performance.now());
    }
    await sleep(start + windowMs - performance.now());
    return { ms: ((await taskSeconds()) - before) * 1000,
      presents: (await turned.page.evaluate(() => window.flPresents.length)) - presents };
  };
  // The engine compiles the renderer fully once it has run a while.
  await presses(kKeys.un);
  const best = {};
  for (let round = 0; round < kKeyRounds; ++round) {
    for (const [kind, keys] of Object.entries(kKeys)) {
      const got = await presses(keys);
      if (!(got.ms >= best[kind]?.ms)) best[kind] = got;
    }
  }
  if (turned.errors.length) throw new Error(`console errors: ${turned.errors.join('; ')}`);
  monitorsMeasured.add(await turned.page.evaluate(() => document.body.dataset.monitor ?? '2d'));
  await turned.page.close();
  return { r: (best.r.ms - best.c.ms) / kPresses, un: (best.un.ms - best.c.ms) / kPresses,
    presents: `${best.r.presents}/${best.un.presents}/${best.c.presents}` };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
// From each call's { ms, sum } (its time and the screen's checksum after it).
const medians = (replay) => kGranularities.map((granularity) => {
  const of = (kind) => median(replay.filter((r) => r.granularity === granularity && r.kind === kind).map((r) => r.ms));
  return { granularity, newLandscapeMs: of('newLandscape'), redrawMs: of('redraw'), turnedMs: of('turned') };
});

// The native program answers each call with a line: its time and the sum.
let native = null;
if (dragOnly || keysOnly) {
  // The drag and the keys alone need only the native program itself.
} else if (existsSync(nativeBench)) {
  const child = spawn(nativeBench, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  native = {
    async replay(calls) {
      child.stdin.write(calls.map((c) => c.call.join(' ') + '\n').join(''));
      const out = [];
      for (const c of calls) {
        const { value, done } = await lines.next();
        if (done) throw new Error(`${nativeBench} ended early`);
        const [ms, sum] = value.split(' ');
        out.push({ ...c, ms: Number(ms), sum: Number(sum) });
      }
      return out;
    },
    close: () => child.stdin.end(),
  };
} else {
  console.log(`(no ${nativeBench}: the page alone; cmake --build build --target native_page_bench makes it)`);
}

// A drag on a slow phone: the 390 x 844 phone at 3 device pixels to the CSS
// pixel, its CPU slowed four times, a finger moved every 16 ms at 600 CSS
// pixels a second back and forth across the picture for 3 s.  Counted in the
// page: the animation frames in which it drew (a second, and the longest gap
// between two), and the time from the finger's last move to the last
// picture drawn, which must be the native program's picture of the view the
// address then names.
const kDragCssPerSecond = 600;
const kDragMoveMs = 16;
const kDragMs = 3000;
const kFrameMs = 1000 / 60;

function CountDraws() {
  window.flDrawnFrames = [];
  let drew = false;
  const Drew = (prototype, name) => {
    const original = prototype[name];
    prototype[name] = function (...args) {
      drew = true;
      window.flLastDraw = performance.now();
      return original.apply(this, args);
    };
  };
  for (const name of ['drawImage', 'putImageData']) Drew(CanvasRenderingContext2D.prototype, name);
  for (const Context of [window.WebGL2RenderingContext, window.WebGLRenderingContext]) Drew(Context.prototype, 'drawArrays');
  const frame = (t) => {
    if (drew) window.flDrawnFrames.push(t);
    drew = false;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  addEventListener('onpointerrawupdate' in window ? 'pointerrawupdate' : 'pointermove', (e) => {
    window.flFirstMove ??= e.timeStamp;
    window.flLastMove = e.timeStamp;
    window.flLastMoveHandled = performance.now();
  }, true);
}

async function DragBench(browser, site) {
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, Math.max(0, ms)));
  console.log(`A drag at ${kDragCssPerSecond} CSS px/s on a ${kPhone.width} x ${kPhone.height} phone, its CPU slowed 4x:`);
  console.log('granularity  pictures/s  longest gap  last move to last picture  speed');
  for (const granularity of [30, 32767]) {
    const context = await browser.createBrowserContext();
    try {
      const { page, errors, open } = await OpenPage(context, `${site.url}?seed=4242`, kPhone);
      await page.evaluateOnNewDocument(CountDraws);
      await open();
      await WaitForMode(page, 'text');
      await page.keyboard.type(String(granularity));
      await page.keyboard.press('Enter');
      await page.keyboard.press('Enter');
      await WaitForMode(page, 'graphics');
      await sleep(500);
      const cdp = await page.createCDPSession();
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      const box = await page.$eval('#monitor', (e) => e.getBoundingClientRect().toJSON());
      const [left, right, y] = [box.x + 20, box.x + box.width - 20, box.y + box.height / 2];
      const step = kDragCssPerSecond * kDragMoveMs / 1000;
      let x = left;
      let way = 1;
      await page.touchscreen.touchStart(x, y);
      const start = performance.now();
      for (let n = 1; performance.now() - start < kDragMs; ++n) {
        await sleep(start + n * kDragMoveMs - performance.now());
        if (x + way * step > right || x + way * step < left) way = -way;
        x += way * step;
        await page.touchscreen.touchMove(x, y);
      }
      const movedMs = performance.now() - start;
      const moves = Math.floor(movedMs / kDragMoveMs);
      await sleep(1000);
      await page.touchscreen.touchEnd();
      const seen = await page.evaluate(() => {
        const frames = window.flDrawnFrames.filter((t) => t >= window.flFirstMove && t <= window.flLastMove);
        let gap = 0;
        for (let i = 1; i < frames.length; ++i) gap = Math.max(gap, frames[i] - frames[i - 1]);
        return {
          perSecond: frames.length / ((window.flLastMove - window.flFirstMove) / 1000),
          gap, lastMs: window.flLastDraw - window.flLastMove, link: location.search.slice(1),
          handledMs: window.flLastMoveHandled - window.flLastMove,
        };
      });
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
      console.log(`${String(granularity).padStart(11)}  ${seen.perSecond.toFixed(1).padStart(10)}` +
        `  ${`${seen.gap.toFixed(0)} ms`.padStart(11)}` +
        `  ${`${seen.lastMs.toFixed(0)} ms (${(seen.lastMs / kFrameMs).toFixed(1)} frames)`.padStart(25)}` +
        `  ${(moves * step / (movedMs / 1000)).toFixed(0)} CSS px/s (the last move handled after ${seen.handledMs.toFixed(0)} ms)`);
      const link = seen.link.split('&').filter((item) => !/^(live|mute)=/.test(item)).join('&');
      const native = await NativeRun(nativeProgram, ['--view', link, '--keys', '{snap}'], '');
      await ExpectCanvas(page, native.screens[0], `granularity ${granularity}: the last picture of the drag`);
      if (errors.length) throw new Error(`console errors: ${errors.join('; ')}`);
    } finally {
      await context.close();
    }
  }
}

// The calls' times beside the native program's, the running program's pace
// and the site's files.
async function CallsAndFiles(browser, site) {
  const { page, errors, open } = await OpenPage(browser, `${site.url}?bench`);
  await open();
  await page.waitForFunction(() => document.body.dataset.runtime === 'ready', { timeout: 30000 });
  const pageReplay = (calls) => ReplayInPage(page, calls);
  const isolated = await page.evaluate(() => window.crossOriginIsolated);
  const start = [{ call: ['start'] }];
  for (let i = 0; i < 15; ++i) for (const g of kGranularities) start.push({ call: ['new', g, 1000 + i] });
  await pageReplay(start);
  if (native) await native.replay(start);
  // The engine compiles the renderer fully on a thread of its own once it
  // has run a while: the page goes on until it runs as fast as it will.
  await page.evaluate((granularities) => {
    const until = performance.now() + 3000;
    for (let i = 0; performance.now() < until; ++i) Module._fl_bench_new_landscape(granularities[i % granularities.length], 1000 + i % 15);
  }, kGranularities);
  const pageTimes = [];
  const nativeTimes = [];
  for (const [k, calls] of rounds.entries()) {
    // Each side goes first in every other round.
    const nativeFirst = native && k % 2 === 0 ? await native.replay(calls) : null;
    const fromPage = await pageReplay(calls);
    pageTimes.push(...fromPage);
    if (!native) continue;
    const fromNative = nativeFirst ?? await native.replay(calls);
    nativeTimes.push(...fromNative);
    const differs = calls.findIndex((_, i) => fromNative[i].sum !== fromPage[i].sum);
    if (differs >= 0) throw new Error(`the page's screen differs from the native one after ${calls[differs].call.join(' ')}`);
  }
  native?.close();
  if (errors.length) throw new Error(`console errors: ${errors.join('; ')}`);

  const pageRows = medians(pageTimes);
  const nativeRows = native && medians(nativeTimes);
  console.log(`Medians over ${runs} runs, the page in headless chromium (its clock ${isolated ? 'in microseconds' :
    'in 0.1 ms'})${native ? ' beside the native program, the same calls, seeds and views (the same screens after each)' : ''}` +
    `${process.env.FL_BENCH_CPU ? `, both on processor ${process.env.FL_BENCH_CPU}` : ''}:`);
  const ms = (v) => `${v.toFixed(3)} ms`.padStart(10);
  const ratio = (a, b) => `${(a / b).toFixed(2)}x`.padStart(7);
  if (nativeRows) {
    console.log('granularity   new landscape + first picture      redraw                       turned view');
    console.log('                  native      page  ratio       native      page  ratio       native      page  ratio');
    let worst = 0;
    pageRows.forEach((p, i) => {
      const n = nativeRows[i];
      worst = Math.max(worst, p.newLandscapeMs / n.newLandscapeMs, p.redrawMs / n.redrawMs, p.turnedMs / n.turnedMs);
      console.log(`${String(p.granularity).padStart(11)}  ${ms(n.newLandscapeMs)}${ms(p.newLandscapeMs)}` +
        `${ratio(p.newLandscapeMs, n.newLandscapeMs)}   ${ms(n.redrawMs)}${ms(p.redrawMs)}${ratio(p.redrawMs, n.redrawMs)}` +
        `   ${ms(n.turnedMs)}${ms(p.turnedMs)}${ratio(p.turnedMs, n.turnedMs)}`);
    });
    console.log(`largest ratio: ${worst.toFixed(2)}x`);
  } else {
    console.log('granularity  new landscape + first picture  redraw      turned view');
    for (const r of pageRows) console.log(`${String(r.granularity).padStart(11)}  ${ms(r.newLandscapeMs).padStart(29)}  ${ms(r.redrawMs)}  ${ms(r.turnedMs)}`);
  }
  // The running program: at the prompt, and in a view with no frame pause
  // and the colours cycling, so that every pass changes the picture.
  const run = await OpenPage(browser, `${site.url}?seed=4242`);
  await run.page.evaluateOnNewDocument(CountPresents);
  await run.open();
  GpuProcessApart(browser);
  await run.page.waitForFunction(() => document.body.dataset.mode === 'text');
  const cdp = await run.page.createCDPSession();
  await cdp.send('Performance.enable');
  const busy = async (ms) => {
    const taskSeconds = async () =>
      (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const before = await taskSeconds();
    await new Promise((resolve) => setTimeout(resolve, ms));
    return ((await taskSeconds()) - before) / (ms / 1000);
  };
  const promptBusy = await busy(3000);
  await run.page.keyboard.type('30');
  await run.page.keyboard.press('Enter');
  await run.page.keyboard.press('Enter');
  await run.page.waitForFunction(() => document.body.dataset.mode === 'graphics');
  for (let i = 0; i < 10; ++i) await run.page.keyboard.press(',');
  await run.page.keyboard.press('+');
  await new Promise((resolve) => setTimeout(resolve, 500));
  const from = await run.page.evaluate(() => window.flPresents.length);
  const viewBusy = await busy(3000);
  const pace = await run.page.evaluate((from) => {
    const t = window.flPresents.slice(from);
    return (t.length - 1) / ((t[t.length - 1] - t[0]) / 1000);
  }, from);
  if (run.errors.length) throw new Error(`console errors: ${run.errors.join('; ')}`);
  console.log(`\nView loop with no frame pause, colours cycling: ${pace.toFixed(2)} pictures a second ` +
    '(the retrace runs at 70.086 Hz)');
  console.log(`Main thread busy: ${(100 * promptBusy).toFixed(1)}% at the prompt, ` +
    `${(100 * viewBusy).toFixed(1)}% in that view`);

  await KeysBench(browser, site);

  // The files as sent: each one's copy beside it where the build made one
  // (tools/serve.py sends them), the file itself otherwise.
  console.log('\nSite files (raw / gzip -9 / brotli -q 11):');
  const names = (await readdir(siteDir)).filter((name) => !/\.(gz|br)$/.test(name)).sort();
  const sums = [0, 0, 0];
  for (const name of names) {
    const bytes = await readFile(path.join(siteDir, name));
    const copy = (suffix, make) => readFile(path.join(siteDir, name + suffix)).then((b) => b.length, () => make().length);
    const sizes = [bytes.length,
      await copy('.gz', () => gzipSync(bytes, { level: 9 })),
      await copy('.br', () => brotliCompressSync(bytes, { params: { [zlib.BROTLI_PARAM_QUALITY]: 11 } }))];
    // PNG is compressed already: sent as it is.
    if (name.endsWith('.png')) sizes[1] = sizes[2] = bytes.length;
    sizes.forEach((size, i) => { sums[i] += size; });
    console.log(`${name.padEnd(26)} ${sizes.map((n) => String(n).padStart(8)).join('  ')}`);
  }
  console.log(`${'total'.padEnd(26)} ${sums.map((n) => String(n).padStart(8)).join('  ')}`);
}

// Turned views redrawn with the keys, as a user redraws them (see
// PageKeysMs), in a desktop browser's window and on a phone, against the
// native program's processor time for the same keys; `--keys` measures them
// alone.
async function KeysBench(browser, site) {
  console.log(`\nA turned view (${kTurnedView}, live) redrawn with the keys, ms per press beyond c: r redraws ` +
    'the same picture, u and n in turn draw and show a new one; the page\'s main thread busy time ' +
    `(with the presents of ${kPresses} presses of r/un/c) and its ratio to the native program's processor time`);
  console.log('  and in brackets beside u/n its ratio to the window\'s main thread (the desktop program showing each picture)');
  console.log('granularity   native r  un   window r  un' + kViewports.map((v) => `   ${v.name.padEnd(52)}`).join(''));
  const worst = { r: 0, un: 0, window: 0 };
  for (const granularity of kGranularities) {
    const desktop = NativeKeysMs(granularity);
    const window = await WindowKeysMs(granularity);
    const cells = [];
    for (const { viewport } of kViewports) {
      const page = await PageKeysMs(browser, site.url, viewport, granularity);
      for (const kind of ['r', 'un']) worst[kind] = Math.max(worst[kind], page[kind] / desktop[kind]);
      if (window) worst.window = Math.max(worst.window, page.un / window.un);
      cells.push(`r ${page.r.toFixed(2)} (${(page.r / desktop.r).toFixed(2)}x)  un ${page.un.toFixed(2)} ` +
        `(${(page.un / desktop.un).toFixed(2)}x${window ? `; ${(page.un / window.un).toFixed(2)}x` : ''})  [${page.presents}]`);
    }
    const windowCells = window ? `${window.r.toFixed(2).padStart(8)} ${window.un.toFixed(2)}` : '       -    -';
    console.log(`${String(granularity).padStart(11)}  ${desktop.r.toFixed(2).padStart(9)} ${desktop.un.toFixed(2)}  ${windowCells}   ` +
      cells.map((c) => c.padEnd(52)).join('   '));
  }
  console.log(`largest ratio: r ${worst.r.toFixed(2)}x, un ${worst.un.toFixed(2)}x` +
    `${worst.window ? ` (${worst.window.toFixed(2)}x the window's)` : ''}; the page's monitor: ${[...monitorsMeasured].join(', ')}`);
}

const site = await ServeSite(siteDir, { isolated: true });
const browser = await LaunchBrowser();
try {
  if (dragOnly) await DragBench(browser, site);
  else if (keysOnly) await KeysBench(browser, site);
  else await CallsAndFiles(browser, site);
} finally {
  await browser.close();
  await site.close();
  windowServer?.kill();
}
