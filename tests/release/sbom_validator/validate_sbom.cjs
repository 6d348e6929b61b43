#!/usr/bin/env node
// Validates bills of materials against the CycloneDX JSON schema of their
// specVersion, with the validator of the CycloneDX library (the schemas it
// ships, strict: no property the schema does not know), and checks every
// license expression with the SPDX expression parser, which the schema leaves
// as free text.
//
//   node validate_sbom.cjs FILE...
// Exits 0 when every file is valid, 1 otherwise (each error printed), 77
// (skipped) when a file is missing (that build was not made).
'use strict';
const fs = require('fs');
const CDX = require('@cyclonedx/cyclonedx-library');
const parseSpdx = require('spdx-expression-parse');

const VERSIONS = {'1.5': CDX.Spec.Version.v1dot5, '1.6': CDX.Spec.Version.v1dot6};

async function validate(file) {
  const text = fs.readFileSync(file, 'utf8');
  const bom = JSON.parse(text);
  const version = VERSIONS[bom.specVersion];
  if (!version) return [`specVersion ${bom.specVersion} is not 1.5 or 1.6`];
  const errors = [];
  const schemaErrors = await new CDX.Validation.JsonStrictValidator(version).validate(text);
  if (schemaErrors) errors.push(...schemaErrors.map((e) => `${e.instancePath} ${e.message}`));
  for (const component of bom.components || []) {
    for (const license of component.licenses || []) {
      if (license.expression === undefined) continue;
      try {
        parseSpdx(license.expression);
      } catch (e) {
        errors.push(`${component['bom-ref']}: license expression "${license.expression}": ${e.message}`);
      }
    }
  }
  return errors;
}

(async () => {
  const missing = process.argv.slice(2).filter((file) => !fs.existsSync(file));
  if (missing.length) {
    console.log(`not built: ${missing.join(', ')}`);
    process.exit(77);
  }
  let failed = false;
  for (const file of process.argv.slice(2)) {
    const errors = await validate(file);
    if (errors.length) {
      failed = true;
      for (const error of errors) console.log(`FAIL: ${file}: ${error}`);
    } else {
      console.log(`valid: ${file}`);
    }
  }
  process.exit(failed || process.argv.length < 3 ? 1 : 0);
})();
