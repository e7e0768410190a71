// The module under Node against the native tool's bytes, both ways: texts, a quoted mail, a
// wrong key, files named as the tool names them, the key judgement, and no key left in the
// module's memory after a job. Usage: node module_test.js MODULE_DIR TOOL
'use strict';

const assert = require('assert');
const { execFileSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [moduleDir, tool] = process.argv.slice(2).map((p) => path.resolve(p));
const SkarnelModule = require(path.join(moduleDir, 'skarnel.js'));
const SkarnelJobs = require(path.join(__dirname, '..', 'jobs.js'));

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'skarnel-web-'));
const key = 'Tr0ub4dor & 3 horses, correct staple';
const pcc = 'second-secret';
fs.writeFileSync(path.join(scratch, 'key'), key, { mode: 0o600 });
fs.writeFileSync(path.join(scratch, 'pcc'), pcc, { mode: 0o600 });
const keyArgs = ['--key-file', path.join(scratch, 'key'), '--pcc-file', path.join(scratch, 'pcc'), '-q'];

function runTool(args, input, cwd = scratch) {
  return execFileSync(tool, [...args, ...keyArgs], { input, cwd, maxBuffer: 1 << 30 });
}

const failures = [];
function check(name, body) {
  try {
    body();
    console.log(`ok   ${name}`);
  } catch (error) {
    failures.push(name);
    console.log(`FAIL ${name}\n     ${error.message.split('\n')[0]}`);
  }
}

// Runs a file job on `bytes` named `name` and gathers its output.
function runFile(jobs, module, name, bytes, jobKey = key) {
  module.FS.writeFile(`/in/${name}`, bytes);
  const parts = [];
  const out = jobs.runFile(`/in/${name}`, jobKey, pcc, (view) => parts.push(view.slice()) > 0);
  module.FS.unlink(`/in/${name}`);
  out.bytes = Buffer.concat(parts);
  return out;
}

function holds(memory, needle) {
  return Buffer.from(memory.buffer, memory.byteOffset, memory.length).indexOf(needle) >= 0;
}

const wasmBinary = fs.readFileSync(path.join(moduleDir, 'skarnel.wasm'));
SkarnelModule({ wasmBinary }).then((module) => {
  const jobs = SkarnelJobs(module);
  module.FS.mkdir('/in');
  // The format trims a text's trailing blanks and line ends: none here.
  const text = 'Grüße, 5 € — a line\r\nand another with "quotes" and émigré';

  check('a text the module encrypts, the tool decrypts', () => {
    const out = jobs.encryptText(text, key, pcc);
    assert.strictEqual(out.status, 0, out.message);
    assert.strictEqual(runTool(['text', 'decrypt'], out.text).toString(), text);
  });

  const made = runTool(['text', 'encrypt'], text).toString();
  check('a text the tool encrypts, the module decrypts', () => {
    assert.deepStrictEqual(jobs.decryptText(made, key, pcc), {
      ok: true, status: 0, message: '', hint: '', text });
  });

  check('a message quoted in a mail reply, with words around it', () => {
    const quoted = made.trimEnd().split('\r\n').map((line) => `> ${line}`).join('\n');
    const mail = `On Monday you wrote:\n${quoted}\n\nThanks.\n`;
    const out = jobs.decryptText(mail, key, pcc);
    assert.strictEqual(out.text, text, out.message);
  });

  check('a wrong key: the status, its message and the hint, no text', () => {
    const out = jobs.decryptText(made, 'not the key at all, no', pcc);
    const hint = jobs.status(33).hint;
    assert.notStrictEqual(hint, '');
    assert.deepStrictEqual(out, {
      ok: false, status: 33, message: 'Failed decoding the text (Error 33)', hint, text: '' });
  });

  const content = crypto.randomBytes(3 << 20);  // past the engine's one chunk
  check('a file the module encrypts, the tool decrypts under its stored extension', () => {
    const out = runFile(jobs, module, 'Report.Final.TXT', content);
    assert.strictEqual(out.status, 0, out.message);
    assert.strictEqual(out.name, 'Report.Final.zqk');
    fs.writeFileSync(path.join(scratch, out.name), out.bytes);
    runTool(['decrypt', out.name]);
    assert.ok(fs.readFileSync(path.join(scratch, 'Report.Final.txt')).equals(content));
  });

  check('a file the tool encrypts, the module decrypts and names', () => {
    fs.writeFileSync(path.join(scratch, 'notes.md'), content);
    runTool(['encrypt', 'notes.md']);
    const out = runFile(jobs, module, 'notes.zqk', fs.readFileSync(path.join(scratch, 'notes.zqk')));
    assert.deepStrictEqual([out.status, out.name], [0, 'notes.md']);
    assert.ok(out.bytes.equals(content));
  });

  check('files named both ways as the tool names them', () => {
    for (const name of ['REPORT.TXT', 'archive.tar.gz', 'README', '.profile', 'a b (1).Pdf']) {
      const dir = fs.mkdtempSync(path.join(scratch, 'names-'));
      fs.writeFileSync(path.join(dir, name), `content of ${name}`);
      const encrypted = runFile(jobs, module, name, fs.readFileSync(path.join(dir, name)));
      runTool(['encrypt', name], undefined, dir);
      assert.ok(fs.existsSync(path.join(dir, encrypted.name)), `${name}: the tool wrote no ${encrypted.name}`);
      fs.unlinkSync(path.join(dir, name));
      const decrypted = runFile(jobs, module, encrypted.name, encrypted.bytes);
      runTool(['decrypt', encrypted.name], undefined, dir);
      assert.ok(fs.existsSync(path.join(dir, decrypted.name)), `${name}: the tool wrote no ${decrypted.name}`);
      assert.strictEqual(decrypted.bytes.toString(), `content of ${name}`);
    }
  });

  check('files that do not decrypt: a wrong key (the tool\'s status), an empty file', () => {
    const encrypted = fs.readFileSync(path.join(scratch, 'notes.zqk'));
    const wrong = runFile(jobs, module, 'notes.zqk', encrypted, 'not the key at all, no');
    fs.writeFileSync(path.join(scratch, 'wrong'), 'not the key at all, no', { mode: 0o600 });
    const byTool = require('child_process').spawnSync(
      tool, ['decrypt', '-o', 'out.md', 'notes.zqk', '--key-file', 'wrong', '-q'], { cwd: scratch });
    assert.strictEqual(wrong.status, byTool.status);
    assert.match(wrong.message, /\(Error 2[23]\)$/);
    assert.deepStrictEqual(runFile(jobs, module, 'empty.txt', Buffer.alloc(0)).status, 6);
  });

  check('the key judgement: a refused key, a weak one, a strong one', () => {
    assert.strictEqual(jobs.judgeKey('abc', '').accepted, false);
    const weak = jobs.judgeKey('password', '');
    assert.deepStrictEqual([weak.accepted, weak.verdict], [true, 'weak']);
    assert.strictEqual(jobs.judgeKey(key, pcc).verdict, 'strong');
  });

  check('keys judged as the native tool judges them, the passwords people pick included', () => {
    const keys = ['password1', 'Summer2024!', 'correct horse battery staple', 'Grüße aus Köln 1987', key];
    for (const candidate of keys) {
      const native = JSON.parse(execFileSync(tool, ['key', 'check', '--json'],
        { env: { ...process.env, SKARNEL_KEY: candidate } }));
      const judged = jobs.judgeKey(candidate, '');
      assert.deepStrictEqual([judged.quality, judged.verdict, judged.duration],
        [native.quality, native.verdict, native.duration]);
    }
  });

  check('no copy of either key is left in the module\'s memory', () => {
    for (const secret of [key, pcc]) {
      for (const form of [Buffer.from(secret, 'utf8'), Buffer.from(secret, 'utf16le')]) {
        assert.ok(!holds(module.HEAPU8, form), 'a copy of a key is left');
      }
    }
  });

  fs.rmSync(scratch, { recursive: true, force: true });
  if (failures.length) {
    console.log(`${failures.length} failed`);
    process.exit(1);
  }
});
