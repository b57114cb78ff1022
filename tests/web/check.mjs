// The check-and-summary of the web tests: each check prints ok or FAILED
// with what it checked; finish prints the tally and ends with 1 on a failure.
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

export function finish() {
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}
