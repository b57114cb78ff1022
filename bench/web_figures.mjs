// Figures of the web build in headless Chromium, for the README: the time
// from navigation to the page's choice, and to the first picture when Pong
// is chosen at once; and the instructions a second over ten
// seconds. Not a test: it asserts nothing. Run it from bench/web.sh.
//   node web_figures.mjs SITE-FOLDER
import { chromium } from "playwright-core";
import { spawn } from "node:child_process";
import { fileURLToPath } from "node:url";

const serve = fileURLToPath(new URL("../web/serve.mjs", import.meta.url));
const server = spawn("node", [serve, process.argv[2], "0"], { stdio: ["ignore", "pipe", "inherit"] });
const url = await new Promise((resolve) => server.stdout.once("data", (data) => resolve(data.toString().trim())));
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] });
const runs = [];
for (let run = 0; run < 5; run++) {
  const page = await (await browser.newContext()).newPage();
  const start = Date.now();
  await page.goto(url);
  await page.waitForSelector("#open:not([disabled])");
  const ready = Date.now() - start;
  await page.click("#games button[data-game=pong]");
  await page.waitForFunction(() => {
    const data = document.getElementById("canvas").getContext("2d").getImageData(0, 0, 256, 128).data;
    return data.some((value, i) => i % 4 === 0 && value === 255);
  }, null, { polling: "raf" });
  runs.push([ready, Date.now() - start]);
  if (run === 4) {
    const rate = await page.evaluate(async () => {
      const passes = () => Module.ccall("korvellePasses", "number", [], []);
      const [from, begin] = [passes(), performance.now()];
      await new Promise((resolve) => setTimeout(resolve, 10000));
      return ((passes() - from) * 1000) / (performance.now() - begin);
    });
    console.log(`instructions a second over 10 s: ${rate.toFixed(1)}`);
  }
  await page.context().close();
}
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
console.log(`navigation to the choice: median ${median(runs.map((r) => r[0]))} ms of 5 loads`);
console.log(`navigation to the first picture, choosing at once: median ${median(runs.map((r) => r[1]))} ms`);
await browser.close();
server.kill();
