// The page's speed in headless chromium, timed inside the page with
// performance.now(): a new landscape with its first picture, and a redraw
// ("r" after a turn), medians over several runs; the pace of the view loop
// and how busy the page is while it waits; and the size of the site's
// files, raw, gzip'd and brotli'd.
//   node tests/web/bench.mjs [build-web/site] [runs]
import { readdir, readFile } from 'node:fs/promises';
import { gzipSync, brotliCompressSync, constants as zlib } from 'node:zlib';
import path from 'node:path';
import { ServeSite, LaunchBrowser, OpenPage } from './harness.mjs';

const siteDir = path.resolve(process.argv[2] ?? 'build-web/site');
const runs = Number(process.argv[3] ?? 25);

const site = await ServeSite(siteDir);
const browser = await LaunchBrowser();
try {
  const { page, errors, open } = await OpenPage(browser, `${site.url}?bench`);
  await open();
  await page.waitForFunction(() => document.body.dataset.runtime === 'ready', { timeout: 30000 });
  const results = await page.evaluate((runs) => {
    const median = (values) => {
      const sorted = [...values].sort((a, b) => a - b);
      const mid = sorted.length >> 1;
      return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
    };
    Module._fl_bench_start();
    const rows = [];
    for (const granularity of [0, 5, 30, 300]) {
      // A few calls first, so the engine has compiled the hot code fully.
      for (let i = 0; i < 20; ++i) Module._fl_bench_new_landscape(granularity, 1000 + i);
      const fresh = [];
      const redraw = [];
      for (let i = 0; i < runs; ++i) {
        let t = performance.now();
        Module._fl_bench_new_landscape(granularity, 4242 + i);
        fresh.push(performance.now() - t);
        t = performance.now();
        Module._fl_bench_redraw(i % 36);
        redraw.push(performance.now() - t);
      }
      rows.push({ granularity, newLandscapeMs: median(fresh), redrawMs: median(redraw) });
    }
    return rows;
  }, runs);
  if (errors.length) throw new Error(`console errors: ${errors.join('; ')}`);

  console.log(`Medians over ${runs} runs, headless chromium (timed with performance.now):`);
  console.log('granularity  new landscape + first picture  redraw');
  for (const r of results) {
    console.log(`${String(r.granularity).padStart(11)}  ${r.newLandscapeMs.toFixed(2).padStart(26)} ms  ${r.redrawMs
      .toFixed(2)
      .padStart(6)} ms`);
  }
  // The running program: at the prompt, and in a view with no frame pause
  // and the colours cycling, so that every pass changes the picture.
  const run = await OpenPage(browser, `${site.url}?seed=4242`);
  await run.page.evaluateOnNewDocument(() => {
    window.flPresents = [];
    const watch = setInterval(() => {
      if (!window.Module?.flPage) return;
      clearInterval(watch);
      const present = Module.flPage.present;
      Module.flPage.present = (...args) => {
        window.flPresents.push(performance.now());
        return present(...args);
      };
    }, 0);
  });
  await run.open();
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
} finally {
  await browser.close();
  await site.close();
}
