// What showing a picture costs the page's main thread: a view with no frame
// pause and the colours cycling, so that every pass changes the picture,
// at a laptop's size and on a phone; busy milliseconds per picture shown,
// and which monitor showed them (webgl2, webgl or 2d; FL_MONITOR=2d, as
// for the tests, refuses the page WebGL).
//   node tests/web/present_cost.mjs [build-web/site] [seconds]
import path from 'node:path';
import { ServeSite, LaunchBrowser, OpenPage, CountPresents, kPhone } from './harness.mjs';

const siteDir = path.resolve(process.argv[2] ?? 'build-web/site');
const seconds = Number(process.argv[3] ?? 5);
const kViewports = [
  ['1366 x 768', { width: 1366, height: 768, deviceScaleFactor: 1 }],
  ['390 x 844 at 3x', kPhone],
];

const site = await ServeSite(siteDir);
const browser = await LaunchBrowser();
try {
  for (const [name, viewport] of kViewports) {
    const run = await OpenPage(browser, `${site.url}?seed=4242`, viewport);
    await run.page.evaluateOnNewDocument(CountPresents);
    await run.open();
    await run.page.waitForFunction(() => document.body.dataset.runtime === 'ready', { timeout: 30000 });
    await run.page.keyboard.type('30');
    await run.page.keyboard.press('Enter');
    await run.page.keyboard.press('Enter');
    await run.page.waitForFunction(() => document.body.dataset.mode === 'graphics', { timeout: 30000 });
    for (let i = 0; i < 10; ++i) await run.page.keyboard.press(',');
    await run.page.keyboard.press('+');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const cdp = await run.page.createCDPSession();
    await cdp.send('Performance.enable');
    const taskSeconds = async () =>
      (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const shown0 = await run.page.evaluate(() => window.flPresents.length);
    const busy0 = await taskSeconds();
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const busy = (await taskSeconds()) - busy0;
    const shown = (await run.page.evaluate(() => window.flPresents.length)) - shown0;
    const monitor = await run.page.evaluate(() => {
      const m = document.getElementById('monitor');
      return `${document.body.dataset.monitor ?? '2d'} ${m.width} x ${m.height}`;
    });
    console.log(`${name} (monitor ${monitor} device pixels): ${(shown / seconds).toFixed(1)} pictures a second, ` +
      `main thread ${(1000 * busy / Math.max(shown, 1)).toFixed(2)} ms a picture, ${(100 * busy / seconds).toFixed(1)}% busy`);
    if (run.errors.length) console.log(`  console errors: ${run.errors.join('; ')}`);
    await run.page.close();
  }
} finally {
  await browser.close();
  site.close();
}
