// The page: its controls, and one job at a time handed to the worker. Cancel ends the worker
// with the job and its key, and starts a fresh one.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const keyFields = [$('key'), $('again'), $('pcc')];
  const jobButtons = [$('encrypt'), $('decrypt'), $('files')];

  let worker = null;
  let current = null;  // the job running: { op, encrypting, resolve }
  const queue = [];    // files waiting

  function startWorker() {
    const inline = $('worker-source');
    if (inline) {
      const source = new Blob([inline.textContent], { type: 'text/javascript' });
      worker = new Worker(URL.createObjectURL(source));
      const wasm = Uint8Array.from(atob($('wasm').textContent.trim()), (c) => c.charCodeAt(0));
      worker.postMessage({ op: 'init', wasm }, [wasm.buffer]);
    } else {
      worker = new Worker('skarnel-worker.js');
      worker.postMessage({ op: 'init' });
    }
    worker.onmessage = (event) => answered(event.data);
  }

  function say(message, hint = '') {
    $('status').textContent = message;
    $('hint').textContent = hint;
  }

  function sayOutcome(out, done) {
    if (out.ok) say(done);
    else say(out.message || `Error ${out.status}`, out.hint);
  }

  function setBusy(busy) {
    jobButtons.forEach((b) => { b.disabled = busy; });
    $('cancel').disabled = !busy;
    if (!busy) $('progress').value = 0;
  }

  function keys() {
    return { key: $('key').value, again: $('again').value, pcc: $('pcc').value };
  }

  // Sends a job; `then(answer)` runs with its answer.
  function run(message, then) {
    current = { op: message.op, encrypting: message.op === 'encryptText', then };
    setBusy(true);
    worker.postMessage(message);
  }

  let judging = false;
  let judgeAgain = false;
  function judge() {
    if (current || judging) {
      judgeAgain = true;
      return;
    }
    judging = true;
    worker.postMessage({ op: 'judge', key: $('key').value, pcc: $('pcc').value });
  }

  function showJudgement(j) {
    judging = false;
    if (judgeAgain) {
      judgeAgain = false;
      judge();
    }
    const meter = $('strength');
    if (!$('key').value) {
      meter.value = 0;
      $('verdict').textContent = '';
      return;
    }
    meter.value = j.accepted ? Math.max(j.quality, 0) : 0;
    $('verdict').textContent = j.accepted
      ? `${j.verdictLine}; guessing it takes ${j.duration} on one processor.`
      : j.message;
  }

  function answered(a) {
    if (a.op === 'ready') return;
    if (a.op === 'judge') return showJudgement(a);
    if (a.op === 'progress') {
      $('progress').value = a.percent;
      return;
    }
    if (a.op === 'started') {
      if (current) current.encrypting = a.encrypting;
      return;
    }
    const job = current;
    current = null;
    setBusy(false);
    if (job && job.then) job.then(a);
    if (judgeAgain) {
      judgeAgain = false;
      judge();
    }
    if (!current) nextFile();
  }

  function offer(name, blob) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.textContent = name;
    const item = document.createElement('li');
    item.append(link, ` (${blob.size.toLocaleString('en')} bytes)`);
    $('downloads').append(item);
  }

  function nextFile() {
    const file = queue.shift();
    if (!file) return;
    say(`Working on ${file.name}…`);
    run({ op: 'file', file, ...keys() }, (out) => {
      if (out.unconfirmed) {
        say(`${file.name}: type the same key in Key and Key again to encrypt.`);
        queue.length = 0;
        return;
      }
      if (!out.blob) {
        say(`${file.name}: ${out.message || `Error ${out.status}`}`, out.hint);
        return;
      }
      offer(out.name, out.blob);
      say(`${file.name}: ready as ${out.name}.`);
    });
  }

  function addFiles(files) {
    queue.push(...files);
    if (!current) nextFile();
  }

  $('encrypt').addEventListener('click', () => {
    const k = keys();
    if (k.key !== k.again) {
      say('The keys differ: type the same key in Key and Key again to encrypt.');
      return;
    }
    say('Encrypting…');
    run({ op: 'encryptText', text: $('text').value, ...k }, (out) => {
      $('result').value = out.text || '';
      sayOutcome(out, 'Encrypted: the message is in Result.');
    });
  });

  $('decrypt').addEventListener('click', () => {
    say('Decrypting…');
    run({ op: 'decryptText', text: $('text').value, ...keys() }, (out) => {
      $('result').value = out.text || '';
      sayOutcome(out, 'Decrypted: the text is in Result.');
    });
  });

  $('copy').addEventListener('click', async () => {
    const result = $('result');
    try {
      await navigator.clipboard.writeText(result.value);
    } catch {
      result.select();
      document.execCommand('copy');
    }
    say('Copied.');
  });

  $('cancel').addEventListener('click', () => {
    if (!current) return;
    const code = current.encrypting ? 11 : 21;
    worker.terminate();
    current = null;
    queue.length = 0;
    judging = false;
    startWorker();
    setBusy(false);
    run({ op: 'status', code }, (out) => say(out.message || 'Cancelled.'));
  });

  $('show').addEventListener('change', () => {
    keyFields.forEach((f) => { f.type = $('show').checked ? 'text' : 'password'; });
  });
  $('key').addEventListener('input', judge);
  $('pcc').addEventListener('input', judge);

  $('files').addEventListener('change', () => {
    addFiles([...$('files').files]);
    $('files').value = '';
  });
  const drop = $('drop');
  drop.addEventListener('dragover', (e) => {
    e.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    addFiles([...e.dataTransfer.files]);
  });

  startWorker();
})();
