// The page's speed in headless chromium, timed inside the page with
// performance.now(): a new landscape with its first picture, and a redraw
// ("r" after a turn), medians over several runs; and the size of the site's
// files, raw and gzip'd.
//   node tests/web/bench.mjs [build-web/site] [runs]
import { readdir, readFile } from 'node:fs/promises';
import { gzipSync } from 'node:zlib';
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
  console.log('\nSite files (raw / gzip -9):');
  let raw = 0;
  let zipped = 0;
  for (const name of (await readdir(siteDir)).sort()) {
    const bytes = await readFile(path.join(siteDir, name));
    const gz = gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    zipped += gz;
    console.log(`${name.padEnd(24)} ${String(bytes.length).padStart(8)}  ${String(gz).padStart(8)}`);
  }
  console.log(`${'total'.padEnd(24)} ${String(raw).padStart(8)}  ${String(zipped).padStart(8)}`);
} finally {
  await browser.close();
  await site.close();
}
