import { ServeSite, LaunchBrowser, OpenPage, kPhone } from './harness.mjs';
const site = await ServeSite(process.argv[2], { isolated: true });
const browser = await LaunchBrowser();
const viewport = process.argv[3] === 'phone' ? kPhone : { width: 1366, height: 768, deviceScaleFactor: 1 };
const t = await OpenPage(browser, `${site.url}?seed=4242&g=30&view=338,338,0&live=1`, viewport);
await t.open();
await t.page.waitForFunction(() => document.body.dataset.mode === 'graphics', { timeout: 30000 });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const cdp = await t.page.createCDPSession();
const press = async (keys) => { for (const k of keys) { await t.page.keyboard.press(k); await sleep(25); } await sleep(300); };
await press('un'.repeat(30)); if (process.argv[4]) await t.page.evaluate(() => { window.flNoView = true; });
await cdp.send('Profiler.enable');
await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
for (const keys of ['un'.repeat(30), 'r'.repeat(60)]) {
  await cdp.send('Profiler.start');
  await press(keys);
  const { profile } = await cdp.send('Profiler.stop');
  const self = new Map();
  const dt = profile.timeDeltas;
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  for (let i = 0; i < profile.samples.length; ++i) {
    const n = byId.get(profile.samples[i]);
    const name = `${n.callFrame.functionName || '(anon)'} ${n.callFrame.url.split('/').pop()}:${n.callFrame.lineNumber}`;
    self.set(name, (self.get(name) ?? 0) + (dt[i] ?? 0) / 1000);
  }
  const top = [...self].filter(([n]) => !n.startsWith('(idle)')).sort((a, b) => b[1] - a[1]).slice(0, 14);
  console.log(`== ${keys.slice(0, 2)}: total non-idle ${[...self].filter(([n]) => !n.startsWith('(idle)')).reduce((s, [, v]) => s + v, 0).toFixed(1)} ms`);
  for (const [n, v] of top) console.log(`${(v / 60).toFixed(3)} ms/press  ${n}`);
}
await browser.close(); site.close();
