// The page offline and installable, served as tools/web.sh serves it
// (tools/serve.py): the compressed copies sent with their Content-Encoding,
// the manifest, a second visit with no network, a new build's cache in place
// of the old one.
//   FL_SITE=build-web/site FL_NATIVE=build/fractal-landscape node --test tests/web/offline.test.mjs
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { request } from 'node:http';
import { readFile, writeFile, cp, mkdtemp, rm, readdir } from 'node:fs/promises';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import path from 'node:path';
import {
  LaunchBrowser, OpenPage, WaitForMode, ExpectCanvas, NativeRun, kRepo, kSite, kNative,
} from './harness.mjs';

const kView = 'seed=4242&g=30&palette=LANDSCAP&view=33,0,11&cycle=0';

// tools/serve.py on a free port of its own; resolves to { url, close }.
async function Serve(root) {
  const server = spawn('python3', [path.join(kRepo, 'tools/serve.py'), root, '0'], {
    env: { ...process.env, FL_SERVE_QUIET: '1' },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const url = await new Promise((resolve, reject) => {
    let said = '';
    server.stdout.on('data', (data) => {
      said += data;
      const found = /serving (http:\/\/127\.0\.0\.1:\d+\/)/.exec(said);
      if (found) resolve(found[1]);
    });
    server.on('exit', (code) => reject(new Error(`tools/serve.py ended (${code}): ${said}`)));
  });
  return {
    url,
    close: () => new Promise((resolve) => {
      server.removeAllListeners('exit');
      server.on('exit', resolve);
      server.kill();
    }),
  };
}

// A GET with the headers given, nothing decoded: { status, headers, body }.
function Get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    request(url, { headers }, (response) => {
      const pieces = [];
      response.on('data', (piece) => pieces.push(piece));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(pieces) }));
    }).on('error', reject).end();
  });
}

// The service worker's cache name as sw.js names it.
async function CacheName(site) {
  const found = /const kCache = '([^']+)'/.exec(await readFile(path.join(site, 'sw.js'), 'utf8'));
  assert.ok(found, 'sw.js names its cache');
  return found[1];
}

// The site's build step that writes sw.js and the compressed copies.
function FinishSite(site) {
  const run = spawnSync('cmake', [`-DSITE=${site}`, `-DTEMPLATE=${path.join(kRepo, 'src/platform/web/sw.js.in')}`,
    '-P', path.join(kRepo, 'src/platform/web/finish_site.cmake')], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
}

// Waits until the page's service worker is active and its cache holds the
// files sw.js lists; resolves to the names of the caches there are.
async function KeptSite(page) {
  return page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    const text = await (await fetch('sw.js', { cache: 'no-store' })).text();
    const name = /const kCache = '([^']+)'/.exec(text)[1];
    const files = JSON.parse(/const kFiles = (\[[^\]]*\])/.exec(text)[1].replace(/'/g, '"'));
    for (;;) {
      const cache = (await caches.keys()).includes(name) ? await caches.open(name) : null;
      const kept = cache ? (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1)) : [];
      if (navigator.serviceWorker.controller && files.every((f) => kept.includes(f))) return caches.keys();
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  });
}

let browser;
let native;
before(async () => {
  browser = await LaunchBrowser();
  native = await NativeRun(kNative, ['--view', kView, '--keys', '{snap}'], '');
  assert.equal(native.screens.length, 1);
});
after(async () => {
  await browser?.close();
});

test('tools/serve.py sends the brotli or gzip copy the request accepts, with its Content-Encoding and type, and 304 for an unchanged file', async () => {
  const site = await Serve(kSite);
  try {
    const wasm = await readFile(path.join(kSite, 'fractal-landscape.wasm'));
    const url = `${site.url}fractal-landscape.wasm`;
    const br = await Get(url, { 'Accept-Encoding': 'gzip, deflate, br' });
    assert.equal(br.status, 200);
    assert.equal(br.headers['content-encoding'], 'br');
    assert.equal(br.headers['content-type'], 'application/wasm');
    assert.match(br.headers.vary, /Accept-Encoding/);
    assert.ok(br.body.length < wasm.length * 0.4, `brotli sends ${br.body.length} of ${wasm.length} bytes`);
    assert.ok(brotliDecompressSync(br.body).equals(wasm), 'the brotli copy is the .wasm');

    const gz = await Get(url, { 'Accept-Encoding': 'gzip' });
    assert.equal(gz.headers['content-encoding'], 'gzip');
    assert.equal(gz.headers['content-type'], 'application/wasm');
    assert.ok(gunzipSync(gz.body).equals(wasm), 'the gzip copy is the .wasm');
    const refused = await Get(url, { 'Accept-Encoding': 'br;q=0, gzip;q=0.5' });
    assert.equal(refused.headers['content-encoding'], 'gzip', 'a coding refused with q=0 is not sent');

    const plain = await Get(url);
    assert.equal(plain.headers['content-encoding'], undefined);
    assert.equal(plain.headers['content-type'], 'application/wasm');
    assert.ok(plain.body.equals(wasm));

    // Every file the page loads has both copies, each the file itself.
    for (const name of ['index.html', 'page.js', 'fractal-landscape.js', 'sw.js', 'manifest.webmanifest', 'favicon.svg']) {
      const file = await readFile(path.join(kSite, name));
      assert.ok(brotliDecompressSync(await readFile(path.join(kSite, `${name}.br`))).equals(file), `${name}.br`);
      assert.ok(gunzipSync(await readFile(path.join(kSite, `${name}.gz`))).equals(file), `${name}.gz`);
    }
    const page = await Get(site.url, { 'Accept-Encoding': 'br' });
    assert.equal(page.headers['content-type'], 'text/html; charset=utf-8');
    assert.equal(page.headers['content-encoding'], 'br');
    const manifest = await Get(`${site.url}manifest.webmanifest`);
    assert.equal(manifest.headers['content-type'], 'application/manifest+json');

    const again = await Get(url, { 'Accept-Encoding': 'br', 'If-None-Match': br.headers.etag });
    assert.equal(again.status, 304);
    assert.equal(again.body.length, 0);
    const otherCopy = await Get(url, { 'Accept-Encoding': 'gzip', 'If-None-Match': br.headers.etag });
    assert.equal(otherCopy.status, 200, 'the brotli copy\'s tag is not the gzip copy\'s');
  } finally {
    await site.close();
  }
});

test('the manifest names the page, its colours and the program\'s own icon, as the browser reads it', async () => {
  const site = await Serve(kSite);
  const context = await browser.createBrowserContext();
  try {
    const { page, errors, open } = await OpenPage(context, `${site.url}?${kView}`);
    await open();
    await WaitForMode(page, 'graphics');
    const cdp = await page.createCDPSession();
    const { url, errors: problems, data } = await cdp.send('Page.getAppManifest');
    assert.equal(url, `${site.url}manifest.webmanifest`);
    assert.deepEqual(problems, []);
    const manifest = JSON.parse(data);
    assert.equal(manifest.name, 'fractal-landscape');
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.start_url, './');
    assert.equal(manifest.theme_color, '#000000');
    assert.equal(manifest.background_color, '#000000');
    const icon = manifest.icons.find((i) => i.sizes === '192x192');
    assert.ok(icon, 'a 192 px icon');
    const served = await Get(new URL(icon.src, site.url).href);
    assert.equal(served.headers['content-type'], 'image/png');
    assert.ok(served.body.equals(await readFile(path.join(kRepo, 'docs/icons/fractal-landscape-192.png'))),
      'the icon is the program\'s own, from docs/icons');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await site.close();
  }
});

test('after a first visit the page opens with no network and draws the view its address names, as the native program draws it', async () => {
  let site = await Serve(kSite);
  const { url } = site;
  const context = await browser.createBrowserContext();
  try {
    const { page, open } = await OpenPage(context, `${url}?${kView}`);
    await open();
    await WaitForMode(page, 'graphics');
    await ExpectCanvas(page, native.screens[0], 'the first visit');
    assert.deepEqual(await KeptSite(page), [await CacheName(kSite)]);

    // No network: the page's own emulation, and no server either (the
    // emulation does not reach the service worker's own fetches).
    await site.close();
    site = null;
    await page.setOfflineMode(true);
    const fromWorker = new Map();
    page.on('response', (response) => {
      if (response.url().startsWith(url)) fromWorker.set(new URL(response.url()).pathname, response.fromServiceWorker());
    });
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.reload({ waitUntil: 'load' });
    await WaitForMode(page, 'graphics');
    await ExpectCanvas(page, native.screens[0], 'offline');
    assert.equal(fromWorker.get('/'), true, 'the page came from the service worker');
    assert.equal(fromWorker.get('/fractal-landscape.wasm'), true, 'the program came from the service worker');
    const fromElsewhere = [...fromWorker].filter(([, worker]) => !worker).map(([name]) => name);
    assert.deepEqual(fromElsewhere, [], 'every file of the page came from the service worker');
    // With no server up, what the worker does not keep cannot be had.  (The
    // browser's own online flag follows its host's network, not the page's.)
    assert.equal(await page.evaluate(() => fetch('not-kept.txt').then(() => 'fetched', () => 'failed')), 'failed');

    // Another address of the same page: the questions, with no network.
    await page.goto(`${url}?seed=7`, { waitUntil: 'load' });
    await WaitForMode(page, 'text');
    await page.keyboard.type('30');
    await page.keyboard.press('Enter');
    await page.keyboard.type('LANDSCAP');
    await page.keyboard.press('Enter');
    await WaitForMode(page, 'graphics');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await site?.close();
  }
});

test('a new build names a new cache, which replaces the old one on the next visit', async () => {
  const dir = await mkdtemp(path.join(tmpdir(), 'fl-site-'));
  const context = await browser.createBrowserContext();
  let site;
  try {
    await cp(kSite, dir, { recursive: true });
    const first = await CacheName(dir);
    FinishSite(dir);
    assert.equal(await CacheName(dir), first, 'the same files, the same name');
    site = await Serve(dir);
    const { page, open } = await OpenPage(context, `${site.url}?${kView}`);
    await open();
    await WaitForMode(page, 'graphics');
    assert.deepEqual(await KeptSite(page), [first]);

    // The next build: one file changed.
    const marker = '// the next build';
    await writeFile(path.join(dir, 'page.js'), `${await readFile(path.join(dir, 'page.js'), 'utf8')}\n${marker}\n`);
    FinishSite(dir);
    const second = await CacheName(dir);
    assert.notEqual(second, first);
    assert.ok(brotliDecompressSync(await readFile(path.join(dir, 'page.js.br'))).toString().endsWith(`${marker}\n`),
      'the compressed copies are the new files');

    await page.reload({ waitUntil: 'load' });
    await WaitForMode(page, 'graphics');
    await page.waitForFunction(async (name) => {
      const names = await caches.keys();
      return names.length === 1 && names[0] === name;
    }, { timeout: 20000, polling: 100 }, second);
    assert.deepEqual(await KeptSite(page), [second]);

    await site.close();
    site = null;
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: 'load' });
    await WaitForMode(page, 'graphics');
    await ExpectCanvas(page, native.screens[0], 'offline, from the new build\'s cache');
    assert.ok((await page.evaluate(() => fetch('page.js').then((r) => r.text()))).endsWith(`${marker}\n`),
      'the new build\'s files are kept');
  } finally {
    await context.close();
    await site?.close();
    await rm(dir, { recursive: true, force: true });
  }
});
