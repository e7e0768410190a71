// The jobs of the page over the module, for its worker and for Node: each key goes into the
// module's memory as UTF-8 for the one call and is overwritten there as soon as it returns.
'use strict';

function SkarnelJobs(module) {
  const encoder = new TextEncoder();

  // Runs `job(key, keyLength, pcc, pccLength)` with both keys in the module's memory.
  function withKeys(key, pcc, job) {
    const bytes = [encoder.encode(key || ''), encoder.encode(pcc || '')];
    const at = bytes.map((b) => module._malloc(Math.max(b.length, 1)));
    try {
      bytes.forEach((b, i) => module.HEAPU8.set(b, at[i]));
      return job(at[0], bytes[0].length, at[1], bytes[1].length);
    } finally {
      bytes.forEach((b, i) => {
        module.HEAPU8.fill(0, at[i], at[i] + b.length);
        b.fill(0);
        module._free(at[i]);
      });
    }
  }

  const noProgress = () => {};

  return {
    judgeKey: (key, pcc) => withKeys(key, pcc, (...k) => module.judgeKey(...k)),
    encryptText: (text, key, pcc, progress = noProgress) =>
      withKeys(key, pcc, (...k) => module.encryptText(text, ...k, progress)),
    decryptText: (text, key, pcc, progress = noProgress) =>
      withKeys(key, pcc, (...k) => module.decryptText(text, ...k, progress)),
    // `write(bytes)` gets the output piece by piece (a view into the module's memory, valid
    // for the call only) and returns true while it takes more.
    // The output is named after the file's own name, the last part of `path`.
    runFile: (path, key, pcc, write, progress = noProgress) =>
      withKeys(key, pcc, (...k) => module.runFile(path, ...k, write, progress)),
    // Whether a file can be worked on ({status, message, hint}) and whether it would be
    // encrypted, without the keys.
    lookAtFile: (path) => module.lookAtFile(path),
    status: (code) => module.status(code),
  };
}

if (typeof module !== 'undefined') module.exports = SkarnelJobs;
