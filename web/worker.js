// The page's worker: runs every job off the page's thread, one at a time, and answers with
// one message a job. Its first message gives the module's code when the page has it inline.
// A file is read by position from the browser's File (mounted, never copied into the
// module's memory) and its output goes out in Blob parts as it is made.
'use strict';

const kPartBytes = 8 << 20;  // the output is gathered into Blobs of this size

let jobs = null;
let instance = null;  // not `module`: the loader looks for Node's by that name
const waiting = [];

function reply(message) {
  self.postMessage(message);
}

function progress(percent) {
  reply({ op: 'progress', percent });
}

// The output of a file job: small pieces gathered, then handed to Blobs.
function BlobParts() {
  const blobs = [];
  let pieces = [];
  let size = 0;
  const seal = () => {
    if (pieces.length) blobs.push(new Blob(pieces));
    pieces = [];
    size = 0;
  };
  return {
    write(view) {
      pieces.push(view.slice());
      size += view.length;
      if (size >= kPartBytes) seal();
      return true;
    },
    blob() {
      seal();
      return new Blob(blobs, { type: 'application/octet-stream' });
    },
  };
}

function runFile({ file, key, again, pcc }) {
  const FS = instance.FS;
  FS.mkdir('/in');
  FS.mount(FS.filesystems.WORKERFS, { blobs: [{ name: file.name, data: file }] }, '/in');
  try {
    const source = `/in/${file.name}`;
    const look = jobs.lookAtFile(source);
    if (!look.ok) return { op: 'file', source: file.name, ...look };
    if (look.encrypting && key !== again) return { op: 'file', source: file.name, unconfirmed: true };
    reply({ op: 'started', encrypting: look.encrypting });
    const out = BlobParts();
    const result = jobs.runFile(source, key, pcc, out.write, progress);
    if (result.ok) result.blob = out.blob();
    return { op: 'file', source: file.name, ...result };
  } finally {
    FS.unmount('/in');
    FS.rmdir('/in');
  }
}

// The answer to `message`; a failure of the browser's side (a file it cannot read) is one too.
function answer(message) {
  try {
    return run(message);
  } catch (error) {
    return { op: message.op, ok: false, status: 0, message: String(error.message || error) };
  }
}

function run(message) {
  const { op, key, pcc } = message;
  switch (op) {
    case 'judge':
      return { op, ...jobs.judgeKey(key, pcc) };
    case 'encryptText':
      return { op, ...jobs.encryptText(message.text, key, pcc, progress) };
    case 'decryptText':
      return { op, ...jobs.decryptText(message.text, key, pcc, progress) };
    case 'file':
      return runFile(message);
    case 'status':
      return { op, ...jobs.status(message.code) };
    default:
      return { op, ok: false, status: 0, message: `no job ${op}` };
  }
}

self.onmessage = (event) => {
  const message = event.data;
  if (message.op === 'init') {
    const options = message.wasm ? { wasmBinary: message.wasm } : {};
    SkarnelModule(options).then((m) => {
      instance = m;
      jobs = SkarnelJobs(m);
      reply({ op: 'ready' });
      waiting.splice(0).forEach((waited) => reply(answer(waited)));
    });
    return;
  }
  if (!jobs) {
    waiting.push(message);
    return;
  }
  reply(answer(message));
};
