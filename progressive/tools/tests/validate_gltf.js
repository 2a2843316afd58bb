// Runs the Khronos glTF validator on each file named and prints one line per file:
// "<file>: <errors> errors, <warnings> warnings, <infos> infos, <hints> hints", then one
// line per issue of severity error or warning. Exit status 1 when any file has an error or
// cannot be validated. Usage: node validate_gltf.js VALIDATOR_FOLDER FILE...
'use strict';
const fs = require('fs');
const path = require('path');
const validator = require(path.resolve(process.argv[2], 'node_modules', 'gltf-validator'));

async function validate(file) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
        uri: path.basename(file),
        maxIssues: 1000,
        externalResourceFunction: (uri) =>
            fs.promises.readFile(path.resolve(path.dirname(file), decodeURIComponent(uri))),
    });
    const i = report.issues;
    console.log(`${file}: ${i.numErrors} errors, ${i.numWarnings} warnings, ${i.numInfos} infos, ${i.numHints} hints`);
    for (const m of i.messages)
        if (m.severity <= 1)
            console.log(`  ${m.severity === 0 ? 'error' : 'warning'} ${m.code} at ${m.pointer || '-'}: ${m.message}`);
    return i.numErrors === 0;
}

(async () => {
    let ok = true;
    for (const file of process.argv.slice(3)) {
        try {
            ok = (await validate(file)) && ok;
        } catch (e) {
            console.log(`${file}: cannot be validated: ${e}`);
            ok = false;
        }
    }
    process.exit(ok ? 0 : 1);
})();
