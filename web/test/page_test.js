// The page in Debian's headless Chromium, as its users work it: served from 127.0.0.1 and
// opened from disk as the one file. Texts both ways with the native tool, a quoted mail, a
// wrong key, files from the page to the tool and back, a 64 MiB file, Cancel, the keyboard
// alone, and no request outside the page's own origin nor a breach of its policy.
// Usage: node page_test.js BUILD_WEB TOOL (playwright-core on NODE_PATH)
'use strict';

const assert = require('assert');
const { execFileSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

const [buildWeb, tool] = process.argv.slice(2).map((p) => path.resolve(p));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'skarnel-page-'));
const key = 'Tr0ub4dor & 3 horses, correct staple';
const pcc = 'a second secret';
fs.writeFileSync(path.join(scratch, 'key'), key, { mode: 0o600 });
fs.writeFileSync(path.join(scratch, 'pcc'), pcc, { mode: 0o600 });
const keyArgs = ['--key-file', 'key', '-q'];

function runTool(args, input) {
  return execFileSync(tool, [...args, ...keyArgs], { input, cwd: scratch, maxBuffer: 1 << 30 });
}
function timed(body) {
  const start = process.hrtime.bigint();
  const result = body();
  return [result, Number(process.hrtime.bigint() - start) / 1e9];
}
const sha = (file) => crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');

// A static host for build-web/site on 127.0.0.1.
function serve(dir) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
    '.wasm': 'application/wasm' };
  const server = http.createServer((request, response) => {
    const file = path.join(dir, path.normalize(new URL(request.url, 'http://x').pathname));
    if (!file.startsWith(dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const failures = [];
async function check(name, body) {
  try {
    await body();
    console.log(`ok   ${name}`);
  } catch (error) {
    failures.push(name);
    console.log(`FAIL ${name}\n     ${String(error.message).split('\n')[0]}`);
  }
}

const field = (page, label) => page.getByLabel(label, { exact: true });
const button = (page, name) => page.getByRole('button', { name, exact: true });
const status = (page) => page.locator('#status');

async function setKeys(page, k, again = k) {
  await field(page, 'Key').fill(k);
  await field(page, 'Key again').fill(again);
}

async function textJob(page, which, text) {
  await field(page, 'Text').fill(text);
  await page.evaluate(() => { document.getElementById('result').value = ''; });
  await button(page, which).click();
  await page.waitForFunction(() => document.getElementById('cancel').disabled &&
    !/…$/.test(document.getElementById('status').textContent));
  return field(page, 'Result').inputValue();
}

// Gives the page a file and saves what it offers; the name offered and where it is.
async function fileJob(page, file) {
  const links = page.locator('#downloads a');
  const before = await links.count();
  await field(page, 'Files').setInputFiles(file);
  await page.waitForFunction((n) => document.querySelectorAll('#downloads a').length > n ||
    (!/…$/.test(document.getElementById('status').textContent) &&
     document.getElementById('cancel').disabled), before, { timeout: 120000 });
  assert.strictEqual(await links.count(), before + 1, await status(page).textContent());
  const link = links.nth(before);
  const [download] = await Promise.all([page.waitForEvent('download'), link.click()]);
  const saved = path.join(scratch, 'saved', await link.textContent());
  await download.saveAs(saved);
  return saved;
}

async function suite(browser, url, label, figures) {
  const context = await browser.newContext({ viewport: { width: 360, height: 800 }, acceptDownloads: true });
  const page = await context.newPage();
  const origin = url.startsWith('file:') ? url : new URL(url).origin + '/';
  const outside = [];
  const breaches = [];
  context.on('request', (r) => {
    if (!r.url().startsWith(origin) && !r.url().startsWith('blob:')) outside.push(r.url());
  });
  page.on('console', (m) => { if (/Content.Security.Policy/i.test(m.text())) breaches.push(m.text()); });
  page.on('pageerror', (e) => breaches.push(e.message));
  await page.goto(url);
  // A text area's value ends its lines with LF alone.
  const text = 'Grüße aus dem Browser, 5 € — zwei Zeilen\nund Schluss';

  await check(`${label}: every control by its visible label`, async () => {
    for (const label of ['Key', 'Key again', 'Second key (PCC)', 'Text', 'Result', 'Files']) {
      assert.strictEqual(await field(page, label).count(), 1, label);
    }
    for (const name of ['Encrypt text', 'Decrypt text', 'Copy', 'Cancel']) {
      assert.strictEqual(await button(page, name).count(), 1, name);
    }
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 360), 'fits 360 px');
  });

  await check(`${label}: the keyboard alone encrypts a text, the tool decrypts it`, async () => {
    await page.locator('body').focus();
    await page.keyboard.press('Tab');  // Key
    await page.keyboard.type(key);
    await page.keyboard.press('Tab');  // Key again
    await page.keyboard.type(key);
    for (let i = 0; i < 3; ++i) await page.keyboard.press('Tab');  // PCC, Show keys, Text
    await page.keyboard.type('typed, not pasted');
    await page.keyboard.press('Tab');  // Encrypt text
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('result').value.length > 0);
    const message = await field(page, 'Result').inputValue();
    assert.strictEqual(runTool(['text', 'decrypt'], message).toString(), 'typed, not pasted');
    assert.match(await page.locator('#verdict').textContent(), /^strong/);
  });

  await check(`${label}: a text the page encrypts, the tool decrypts, with and without a PCC`, async () => {
    await setKeys(page, key);
    const message = await textJob(page, 'Encrypt text', text);
    assert.strictEqual(runTool(['text', 'decrypt'], message).toString(), text);
    await field(page, 'Second key (PCC)').fill(pcc);
    const withPcc = await textJob(page, 'Encrypt text', text);
    await field(page, 'Second key (PCC)').fill('');
    assert.strictEqual(runTool(['text', 'decrypt', '--pcc-file', 'pcc'], withPcc).toString(), text);
  });

  const made = runTool(['text', 'encrypt'], text).toString();
  await check(`${label}: a text the tool encrypts, the page decrypts`, async () => {
    assert.strictEqual(await textJob(page, 'Decrypt text', made), text);
  });

  if (!url.startsWith('file:')) {
    await check(`${label}: Copy puts the result on the clipboard`, async () => {
      await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin });
      await button(page, 'Copy').click();
      assert.strictEqual(await page.evaluate(() => navigator.clipboard.readText()), text);
    });
  }

  await check(`${label}: a message quoted in a mail`, async () => {
    const quoted = made.trimEnd().split('\r\n').map((line) => `> ${line}`).join('\n');
    const mail = `On Monday you wrote:\n${quoted}\n\nSee you.\n`;
    assert.strictEqual(await textJob(page, 'Decrypt text', mail), text);
  });

  await check(`${label}: a wrong key shows the status and the hint, and no text`, async () => {
    await setKeys(page, 'not the key at all, no');
    try {
      assert.strictEqual(await textJob(page, 'Decrypt text', made), '');
      assert.strictEqual(await status(page).textContent(), 'Failed decoding the text (Error 33)');
      assert.match(await page.locator('#hint').textContent(), /^wrong key/);
    } finally {
      await setKeys(page, key);
    }
  });

  await check(`${label}: a file the page encrypts, the tool decrypts`, async () => {
    const plain = path.join(scratch, 'Holiday.Photo.JPG');
    fs.writeFileSync(plain, crypto.randomBytes(3 << 20));
    const saved = await fileJob(page, plain);
    assert.strictEqual(path.basename(saved), 'Holiday.Photo.zqk');
    runTool(['decrypt', '-f', '-o', path.join(scratch, 'back.jpg'), saved]);
    assert.strictEqual(sha(path.join(scratch, 'back.jpg')), sha(plain));
  });

  await check(`${label}: a file the tool encrypts, the page decrypts and names`, async () => {
    fs.writeFileSync(path.join(scratch, 'notes.md'), '# Notes\n'.repeat(50000));
    runTool(['encrypt', '-f', 'notes.md']);
    const saved = await fileJob(page, path.join(scratch, 'notes.zqk'));
    assert.strictEqual(path.basename(saved), 'notes.md');
    assert.strictEqual(sha(saved), sha(path.join(scratch, 'notes.md')));
  });

  await check(`${label}: a 64 MiB file both ways, as fast as it goes`, async () => {
    const big = path.join(scratch, 'big.bin');
    const [, pageEncrypt] = await timedAsync(() => fileJob(page, big));
    const [, pageDecrypt] = await timedAsync(() => fileJob(page, path.join(scratch, 'saved', 'big.zqk')));
    assert.strictEqual(sha(path.join(scratch, 'saved', 'big.bin')), sha(big));
    const heap = await workerHeap(page, () => instance.HEAPU8.length);
    assert.ok(heap < 32 << 20, `the module's memory grew to ${heap} bytes`);
    const [, toolEncrypt] = timed(() => runTool(['encrypt', '-f', '-o', 'tool.zqk', 'big.bin']));
    const [, toolDecrypt] = timed(() => runTool(['decrypt', '-f', '-o', 'tool.bin', 'tool.zqk']));
    figures.push(`${label}: module memory ${heap >> 20} MiB; 64 MiB encrypt ${pageEncrypt.toFixed(2)} s (tool ${toolEncrypt.toFixed(2)} s), ` +
      `decrypt ${pageDecrypt.toFixed(2)} s (tool ${toolDecrypt.toFixed(2)} s)`);
  });

  await check(`${label}: Cancel ends the run with nothing offered, and the page goes on`, async () => {
    const links = await page.locator('#downloads a').count();
    await field(page, 'Files').setInputFiles(path.join(scratch, 'huge.bin'));
    await page.waitForFunction(() => document.getElementById('progress').value > 0);
    await button(page, 'Cancel').click();
    await page.waitForFunction(() => !/…$/.test(document.getElementById('status').textContent));
    assert.strictEqual(await status(page).textContent(), 'Encoding has been aborted by user');
    assert.strictEqual(await page.locator('#downloads a').count(), links);
    assert.strictEqual(await textJob(page, 'Decrypt text', made), text);
  });

  await check(`${label}: no copy of the key in the worker's module memory`, async () => {
    const left = await workerHeap(page, (secret) => {
      const bytes = new TextEncoder().encode(secret);
      const heap = instance.HEAPU8;
      for (let at = heap.indexOf(bytes[0]); at >= 0; at = heap.indexOf(bytes[0], at + 1)) {
        if (bytes.every((b, i) => heap[at + i] === b)) return true;
      }
      return false;
    }, key);
    assert.strictEqual(left, false);
  });

  await page.screenshot({ path: path.join(buildWeb, `screenshot-${label}.png`), fullPage: true });
  await check(`${label}: no request outside the page's origin, no breach of its policy, nothing kept`, async () => {
    assert.deepStrictEqual(outside, []);
    assert.deepStrictEqual(breaches, []);
    if (!url.startsWith('file:')) {
      assert.deepStrictEqual(await page.evaluate(async () => [localStorage.length,
        sessionStorage.length, document.cookie, (await indexedDB.databases()).length]), [0, 0, '', 0]);
    }
  });
  await context.close();
}

// Runs `probe(arg)` in the page's worker, where `instance` is the module.
async function workerHeap(page, probe, arg) {
  const workers = page.workers();
  return workers[workers.length - 1].evaluate(probe, arg);
}

async function timedAsync(body) {
  const start = process.hrtime.bigint();
  const result = await body();
  return [result, Number(process.hrtime.bigint() - start) / 1e9];
}

(async () => {
  const block = crypto.randomBytes(16 << 20);
  fs.writeFileSync(path.join(scratch, 'big.bin'), Buffer.concat([block, block, block, block]));
  const huge = fs.openSync(path.join(scratch, 'huge.bin'), 'w');
  // 208 MiB, so that Cancel comes first; the format holds about 256 MiB that do not compress.
  for (let i = 0; i < 13; ++i) fs.writeSync(huge, block);
  fs.closeSync(huge);
  fs.mkdirSync(path.join(scratch, 'saved'));

  const server = await serve(path.join(buildWeb, 'site'));
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--disable-background-networking', '--disable-component-update', '--no-first-run',
      '--disable-default-apps', '--disable-sync', '--metrics-recording-only'],
  });
  const figures = [];
  try {
    await suite(browser, `http://127.0.0.1:${server.address().port}/index.html`, 'served', figures);
    await suite(browser, `file://${path.join(buildWeb, 'skarnel.html')}`, 'file', figures);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  figures.forEach((f) => console.log(f));
  if (failures.length) {
    console.log(`${failures.length} failed`);
    process.exit(1);
  }
})();
