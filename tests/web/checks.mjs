// The browser tests' checks: one line per check, "ok: ..." or "FAILED: ..."
// with what was seen, and the closing count.
let passed = 0;
let failed = 0;

export function check(what, ok, detail = "") {
  if (ok) {
    passed++;
    console.log(`ok: ${what}`);
  } else {
    failed++;
    console.log(`FAILED: ${what}${detail ? `\n  ${detail}` : ""}`);
  }
}

// Prints "N passed, N failed" and ends the process: 0 when none failed.
export function finish() {
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}
