// The web build in a real browser: Debian's Chromium, headless, driven by
// playwright-core against the site served on 127.0.0.1.
//   node browser_test.mjs SITE-FOLDER
// Key presses go through the DevTools protocol as real key events; the file
// chooser is the browser's own, answered by the test.
import { chromium } from "playwright-core";
import { check, finish } from "./checks.mjs";
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const site = process.argv[2];
const here = fileURLToPath(new URL(".", import.meta.url));
const scratch = mkdtempSync(join(tmpdir(), "korvelle-web-"));

// The ROM of the desktop tests: the digit of the highest held key at (8, 8).
const keyRom = Buffer.from("60ff63ff60fff00a5030120e120400e0830040ff1204f02961086208d1251204", "hex");
const files = {
  digits: keyRom,
  huge: Buffer.alloc(4097),
  image3585: Buffer.alloc(3585),
};
for (const [name, bytes] of Object.entries(files)) writeFileSync(join(scratch, name), bytes);

const server = spawn("node", [join(here, "serve.mjs"), site, "0"], { stdio: ["ignore", "pipe", "inherit"] });
const url = await new Promise((resolve) => server.stdout.once("data", (data) => resolve(data.toString().trim())));
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] });
const consoleErrors = [];

// A fresh page, its console lines (the log lines without their time) kept.
async function openPage() {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  const lines = { log: [], debug: [] };
  page.on("console", (message) => {
    const text = message.text().replace(/^\[\d\d:\d\d:\d\d\]/, "");
    if (message.type() === "log") lines.log.push(text);
    if (message.type() === "debug") lines.debug.push(text);
    if (message.type() === "error") consoleErrors.push(message.text());
  });
  page.on("pageerror", (error) => consoleErrors.push(String(error)));
  const started = Date.now();
  await page.goto(url);
  await page.waitForSelector("#choice:not([hidden])");
  return { page, lines, context, started };
}
const panelLines = (page) =>
  page.$eval("#log", (panel) => panel.textContent.split("\n").filter(Boolean).map((l) => l.slice(10)));
const waitForLine = (page, line) =>
  page.waitForFunction((wanted) => document.getElementById("log").textContent.split("\n")
    .some((l) => l.slice(10) === wanted), line, { timeout: 10000 }).then(() => true, () => false);
const exitCode = (page) =>
  page.waitForFunction(() => document.body.dataset.exitCode, null, { timeout: 10000 })
    .then((handle) => handle.jsonValue(), () => "none");
// The canvas's own 256 x 128 pixels: 1 white, 0 black, 2 anything else.
const canvasPixels = (page) => page.$eval("#canvas", (canvas) => {
  const data = canvas.getContext("2d").getImageData(0, 0, 256, 128).data;
  const pixels = [];
  for (let i = 0; i < data.length; i += 4) {
    const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
    pixels.push(r === 255 && g === 255 && b === 255 ? 1 : r === 0 && g === 0 && b === 0 ? 0 : 2);
  }
  return pixels;
});
// Every 4 x 4 block is one colour, white or black, and some are white.
function inBlocks(pixels) {
  let lit = 0;
  for (let by = 0; by < 32; by++) {
    for (let bx = 0; bx < 64; bx++) {
      const first = pixels[by * 4 * 256 + bx * 4];
      if (first === 2) return false;
      for (let y = 0; y < 4; y++) {
        for (let x = 0; x < 4; x++) if (pixels[(by * 4 + y) * 256 + bx * 4 + x] !== first) return false;
      }
      lit += first;
    }
  }
  return lit > 0;
}
const machinePixel = (pixels, x, y) => pixels[(y * 4 + 1) * 256 + x * 4 + 1];
async function eventually(test) {
  for (let i = 0; i < 50; i++) {
    if (await test()) return true;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return false;
}
async function chooseInChooser(page, name) {
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("#open")]);
  await chooser.setFiles(name ? join(scratch, name) : []);
}

const startLines = ["[INFO]\t=== Log opended ===", "[INFO]\tKorvelle version 0.1",
  "[INFO]\tWritten by the Korvelle developers", "[SUCCESS]\tSDL_Init successful",
  "[SUCCESS]\tMain window created"];
const runLines = (path, size) => [`[INFO]\tOpening ${path}`, `[SUCCESS]\t${path} opened (${size}B)`,
  "[INFO]\tCreating CPU", "[DEBUG]\tCPU reseted", "[DEBUG]\tCPU created", "[INFO]\tROM copied to memory",
  "[DEBUG]\tCPU reseted", "[INFO]\tSeed initialized"];
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// 1. The bundled game: start-up in order, 4 x 4 blocks, the rate, the stop
//    button, and log.txt.
{
  const { page, lines } = await openPage();
  check("the page is titled Korvelle", (await page.title()) === "Korvelle");
  check("start-up runs up to the choice, in order, on the console", same(lines.log, startLines),
    JSON.stringify(lines.log));
  check("and in the panel", same(await panelLines(page), startLines));
  await page.click("#bundled");
  await waitForLine(page, "[INFO]\tSeed initialized");
  const expected = [...startLines, "[DEBUG]\tGetOpenFileName problem!: 0",
    ...runLines("rom/pong", readFileSync(join(site, "rom/pong")).length)];
  check("playing the bundled game continues start-up in the program's order", same(lines.log, expected),
    JSON.stringify(lines.log));
  check("the panel shows the same lines", same(await panelLines(page), expected));
  check("the debugger channel (console.debug) carries every line", same(lines.debug, lines.log));
  check("rom/pong shows in 4 x 4 blocks", await eventually(async () => inBlocks(await canvasPixels(page))));
  // Counted between two animation frames 5 s apart, read after the
  // program's own frame callback has run the passes those frames owe, so
  // that the count and the clock are read together.
  const { passes, elapsed } = await page.evaluate(async () => {
    const count = () => Module.ccall("korvellePasses", "number", [], []);
    const afterFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve([count(), performance.now()])));
    const [from, start] = await afterFrame();
    await new Promise((resolve) => setTimeout(resolve, 5000));
    const [to, end] = await afterFrame();
    return { passes: to - from, elapsed: end - start };
  });
  const rate = (passes * 1000) / elapsed;
  console.log(`  instructions a second: ${rate.toFixed(1)} (${passes} in ${elapsed.toFixed(0)} ms)`);
  // At one pass per 2 ms; each of the two readings may stand up to one pass
  // off the clock read beside it, never more.
  check("it runs between 450 and 500 instructions a second, over 5 seconds",
    rate >= 450 && passes <= elapsed / 2 + 2);
  await page.click("#stop");
  check("the stop button ends the run with Goodbye", await waitForLine(page, "[INFO]\tGoodbye"));
  check("and exit code 0", (await exitCode(page)) === "0");
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
  check("log.txt is offered as a download named log.txt", download.suggestedFilename() === "log.txt");
  const logTxt = readFileSync(await download.path(), "utf8").split("\n").filter(Boolean)
    .map((l) => l.slice(10));
  check("it holds every line but the DEBUG ones", same(logTxt, lines.log.filter((l) => !l.startsWith("[DEBUG]"))),
    JSON.stringify(logTxt));
  check("the page offers to start again", await page.isVisible("#again"));
  await page.context().close();
}

// 2. A ROM picked in the browser's file chooser runs; keys by position;
//    Escape ends it.
{
  const { page } = await openPage();
  await chooseInChooser(page, "digits");
  check("a ROM picked in the file chooser runs", await waitForLine(page, "[SUCCESS]\t/chosen/digits opened (32B)"));
  await page.focus("#canvas");
  await page.keyboard.down("KeyW");
  // W is keypad key 5: the digit 5's top bar stands at (8, 8).
  check("a held W reaches the machine as keypad key 5", await eventually(async () => {
    const pixels = await canvasPixels(page);
    return [8, 9, 10, 11].every((x) => machinePixel(pixels, x, 8) === 1) && machinePixel(pixels, 9, 9) === 0;
  }));
  await page.keyboard.up("KeyW");
  check("released, the screen clears", await eventually(async () => machinePixel(await canvasPixels(page), 8, 8) === 0));
  // The same key position on a French keyboard, where its cap is Z: still
  // keypad key 5.
  const cdp = await page.context().newCDPSession(page);
  const french = { code: "KeyW", key: "z", windowsVirtualKeyCode: 90 };
  await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", ...french });
  check("the key takes its place, not its cap: Z where W stands is keypad key 5", await eventually(async () => {
    const pixels = await canvasPixels(page);
    return [8, 9, 10, 11].every((x) => machinePixel(pixels, x, 8) === 1) && machinePixel(pixels, 9, 9) === 0;
  }));
  await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", ...french });
  const scrolled = await page.evaluate(() => window.scrollY);
  await page.keyboard.down("Escape");
  check("holding Escape ends the run with Goodbye", await waitForLine(page, "[INFO]\tGoodbye"));
  await page.keyboard.up("Escape");
  check("and exit code 0", (await exitCode(page)) === "0");
  check("the keys did not scroll the page", (await page.evaluate(() => window.scrollY)) === scrolled);
  await page.context().close();
}

// 3. The keypad ROM marks each held key, by position.
{
  const { page } = await openPage();
  await page.evaluate(() => {
    Module.FS.mkdir("/chosen");
    Module.FS.writeFile("/chosen/keypad", Module.FS.readFile("/rom/keypad"));
  });
  await page.evaluate(() => choose("/chosen/keypad"));
  await waitForLine(page, "[INFO]\tSeed initialized");
  await page.focus("#canvas");
  // Key -> the corner of its cell's marker: 1 at (4, 0), V (keypad F) at (52, 24).
  for (const [code, x, y] of [["Digit1", 4, 0], ["KeyV", 52, 24], ["KeyX", 20, 24]]) {
    await page.keyboard.down(code);
    check(`the keypad ROM marks ${code} while it is held`,
      await eventually(async () => machinePixel(await canvasPixels(page), x, y) === 1));
    await page.keyboard.up(code);
    check(`and unmarks it when released`,
      await eventually(async () => machinePixel(await canvasPixels(page), x, y) === 0));
  }
  await page.context().close();
}

// 4. A cancelled chooser plays rom/pong.
{
  const { page } = await openPage();
  await chooseInChooser(page, null);
  check("a cancelled file chooser runs rom/pong", await waitForLine(page, "[INFO]\tOpening rom/pong"));
  check("and it starts", await waitForLine(page, "[INFO]\tSeed initialized"));
  await page.context().close();
}

// 5. A ROM dropped onto the page is a choice too.
{
  const { page } = await openPage();
  await page.evaluate((bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], "dropped", { type: "application/octet-stream" }));
    document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [...keyRom]);
  check("a ROM dropped onto the page runs", await waitForLine(page, "[SUCCESS]\t/chosen/dropped opened (32B)"));
  await page.context().close();
}

// 6. Files the machine cannot take: the "Logger" box, then exit code 1.
for (const [name, message] of [["huge", "Rom size > 4096..."], ["image3585", "ROM size is too big!"]]) {
  const { page } = await openPage();
  await chooseInChooser(page, name);
  const box = await page.waitForSelector("#box[open]", { timeout: 10000 }).then(() => true, () => false);
  check(`${name}: a FATAL line shows the box`, box);
  check(`${name}: captioned Logger`, (await page.textContent("#box-caption")) === "Logger");
  check(`${name}: with the text FATAL ERROR: ${message}`,
    (await page.textContent("#box-text")) === `FATAL ERROR: ${message}`);
  await page.click("#box-ok");
  check(`${name}: once it is dismissed, the run ends with exit code 1`, (await exitCode(page)) === "1");
  await page.context().close();
}

check("no error on the console", consoleErrors.length === 0, consoleErrors.join("\n  "));
await browser.close();
server.kill();
finish();
