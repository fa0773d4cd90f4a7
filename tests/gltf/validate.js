// Validates .glb files with the Khronos glTF validator.  Prints each file's
// issues; exits 1 when any file has an error, 2 when a file cannot be read.
'use strict';
const fs = require('fs');
const validator = require('gltf-validator');

async function main(paths) {
  let failed = false;
  for (const path of paths) {
    let bytes;
    try {
      bytes = new Uint8Array(fs.readFileSync(path));
    } catch (e) {
      console.error(`${path}: ${e.message}`);
      process.exit(2);
    }
    const report = await validator.validateBytes(bytes, { maxIssues: 100 });
    const { numErrors, numWarnings, numInfos, numHints, messages } = report.issues;
    console.log(`${path}: ${numErrors} errors, ${numWarnings} warnings, ${numInfos} infos, ${numHints} hints`);
    for (const m of messages) console.log(`  ${['error', 'warning', 'info', 'hint'][m.severity]} ${m.code} ${m.pointer || ''}: ${m.message}`);
    if (numErrors > 0) failed = true;
  }
  process.exit(failed ? 1 : 0);
}

main(process.argv.slice(2));
