// Figures of the workbench's timeline in headless Chromium, on the machine
// module itself (an instance of its own on the workbench's page): Fast on a
// run of 10^6 instructions of Pong with the timeline on and off, side by
// side in one run (seven pairs, medians); a loop with 0, 500 and 2000 taps
// recorded; seeks anywhere in a run of 10^8
// instructions; the module's memory after those 10^8; and the time to load
// the page to an editable source (seven loads). Not a test: it asserts
// nothing. Run it from bench/timeline.sh.
//   node timeline_figures.mjs SITE-FOLDER PONG-ROM
import { chromium } from "playwright-core";
import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

const serve = fileURLToPath(new URL("../web/serve.mjs", import.meta.url));
const server = spawn("node", [serve, process.argv[2], "0"], { stdio: ["ignore", "pipe", "inherit"] });
const url = await new Promise((resolve) => server.stdout.once("data", (data) => resolve(data.toString().trim())));
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] });
const rom = [...readFileSync(process.argv[3])];
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const loads = [];
let page;
for (let i = 0; i < 7; i++) {
  page = await (await browser.newContext()).newPage();
  const start = Date.now();
  await page.goto(`${url}workbench.html`);
  await page.waitForSelector("body[data-ready] .cm-content[contenteditable=true]", { timeout: 60000 });
  loads.push(Date.now() - start);
}

const figures = await page.evaluate(async (rom) => {
  const m = await createWorkbenchModule();
  const c = (name, args) => m.ccall(name, "number", args.map(() => "number"), args);
  const at = m._malloc(rom.length);
  m.HEAPU8.set(rom, at);
  c("wbLoad", [at, rom.length]);
  c("wbAddHold", [1, 5000, 90000]);
  c("wbAddHold", [0xd, 200000, 600000]);
  const fast = (timeline) => {
    c("wbSetTimeline", [timeline]);
    c("wbReset", []);
    const start = performance.now();
    c("wbRun", [1e6, 1]);
    return performance.now() - start;
  };
  const on = [], off = [];
  fast(1);
  for (let i = 0; i < 7; i++) {
    on.push(fast(1));
    off.push(fast(0));
  }
  // 10^6 instructions of a loop that reads no key (ADD V0, 1; JP back)
  // with 0, 500 and 2000 taps recorded: the same work each time, so any
  // difference is what the taps cost.
  const loop = m._malloc(4);
  m.HEAPU8.set([0x70, 0x01, 0x12, 0x00], loop);
  c("wbLoad", [loop, 4]);
  const taps = {};
  for (const n of [0, 500, 2000]) {
    c("wbClearHolds", []);
    for (let i = 0; i < n; i++) c("wbAddHold", [i % 16, Math.floor((i * 1e6) / n), Math.floor((i * 1e6) / n) + 40]);
    const times = [];
    for (let i = 0; i < 7; i++) times.push(fast(1));
    taps[n] = times.sort((a, b) => a - b)[3];
  }
  c("wbLoad", [at, rom.length]);
  c("wbClearHolds", []);
  c("wbAddHold", [1, 5000, 90000]);
  c("wbAddHold", [0xd, 200000, 600000]);
  c("wbSetTimeline", [1]);
  c("wbReset", []);
  const longStart = performance.now();
  c("wbRun", [1e8, 0]);
  const longRun = performance.now() - longStart;
  const seeks = [];
  let seed = 7;
  for (let i = 0; i < 25; i++) {
    seed = (seed * 1103515245 + 12345) % 2 ** 31;
    const target = Math.floor((seed / 2 ** 31) * 1e8);
    const s = performance.now();
    c("wbSeek", [target]);
    seeks.push(performance.now() - s);
  }
  return { on, off, taps, longRun, seeks, memory: m.HEAPU8.length };
}, rom);
const onMs = median(figures.on);
const offMs = median(figures.off);
console.log(`Fast, 10^6 instructions of Pong, timeline on: ${onMs.toFixed(1)} ms (median of 7)`);
console.log(`Fast, 10^6 instructions of Pong, timeline off: ${offMs.toFixed(1)} ms (median of 7)`);
console.log(`speed with the timeline against without: ${(offMs / onMs).toFixed(2)}`);
for (const [n, ms] of Object.entries(figures.taps)) console.log(`Fast, 10^6 instructions of a loop with ${n} taps recorded: ${ms.toFixed(1)} ms (median of 7)`);
console.log(`10^8 instructions with the timeline: ${(figures.longRun / 1000).toFixed(2)} s`);
console.log(`seek anywhere in those 10^8: median ${median(figures.seeks).toFixed(2)} ms, ` +
  `slowest ${Math.max(...figures.seeks).toFixed(2)} ms (25 seeks)`);
console.log(`the module's memory after 10^8 instructions: ${(figures.memory / 2 ** 20).toFixed(1)} MiB`);
console.log(`load to an editable source: median ${median(loads)} ms, ${Math.min(...loads)}-${Math.max(...loads)} ms (7 loads)`);
await browser.close();
server.kill();
