// The web build in a real browser: Debian's Chromium, headless, driven by
// playwright-core against the site served on 127.0.0.1.
//   node browser_test.mjs SITE-FOLDER [KEY-ROM]
// KEY-ROM is tests/fixtures/showkey.asm as the tests build it (by default
// the debug build's).
// Key presses go through the DevTools protocol as real key events; the file
// chooser is the browser's own, answered by the test.
import { chromium } from "playwright-core";
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { check, finish } from "./check.mjs";

const site = process.argv[2];
const here = fileURLToPath(new URL(".", import.meta.url));
const scratch = mkdtempSync(join(tmpdir(), "korvelle-web-"));

// The ROM of the desktop tests: the digit of the highest held key at (8, 8).
const keyRom = readFileSync(process.argv[3] ?? join(here, "../../build/debug/tests/fixtures/showkey"));
const files = {
  digits: keyRom,
  huge: Buffer.alloc(4097),
  image3585: Buffer.alloc(3585),
  flood: Buffer.from([0x22, 0x00]),
  // Waits until it sees keypad key 5 held, then shows the digit 5 at (0, 0)
  // for good: whether a press ever reached the machine, however short.
  latch: Buffer.from([0x60, 0x05, 0xe0, 0x9e, 0x12, 0x02, 0xf0, 0x29, 0xd1, 0x15, 0x12, 0x0a]),
};
for (const [name, bytes] of Object.entries(files)) writeFileSync(join(scratch, name), bytes);

const server = spawn("node", [join(here, "../../web/serve.mjs"), site, "0"], { stdio: ["ignore", "pipe", "inherit"] });
const url = await new Promise((resolve) => server.stdout.once("data", (data) => resolve(data.toString().trim())));
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] });
const consoleErrors = [];

// A fresh page, its console lines (the log lines without their time) kept,
// once the program offers the choice; its log unfolded unless asked not to.
// With clock, the page runs on Playwright's clock (the program's time, its
// frames and the page's timers), which the test moves on.
async function openPage({ options = {}, openLog = true, clock = false } = {}) {
  const context = await browser.newContext({ acceptDownloads: true, ...options });
  const page = await context.newPage();
  const lines = { log: [], debug: [] };
  page.on("console", (message) => {
    const text = message.text().replace(/^\[\d\d:\d\d:\d\d\]/, "");
    if (message.type() === "log") lines.log.push(text);
    if (message.type() === "debug") lines.debug.push(text);
    if (message.type() === "error") consoleErrors.push(message.text());
  });
  page.on("pageerror", (error) => consoleErrors.push(String(error)));
  // Choosers are caught from the start: a key press reaches the page
  // sooner than a click, before a later listener would be in place.
  page.on("filechooser", () => {});
  if (clock) await page.clock.install();
  const started = Date.now();
  await page.goto(url);
  await page.waitForSelector("#open:not([disabled])");
  if (openLog) await page.click("#log-toggle");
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
// Waits until the program has run COUNT more instructions: time enough for
// a ROM that polls its keys every few instructions to have answered one.
const passesGoBy = (page, count) => page.evaluate(() => Module.ccall("korvellePasses", "number", [], []))
  .then((from) => page.waitForFunction((until) => Module.ccall("korvellePasses", "number", [], []) >= until,
    from + count, { timeout: 10000 }));
// The passes and the page's clock over MS of the page's clock, moved on by
// the test (the page runs on Playwright's clock).
async function pace(page, ms) {
  const read = () => page.evaluate(() => [Module.ccall("korvellePasses", "number", [], []), performance.now()]);
  // The clock stands still from a frame just run to the last reading, so
  // that how late the machine running the test let the page's frames come
  // before the window does not count.
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1000));
  await page.clock.runFor(16);
  const [from, start] = await read();
  await page.clock.runFor(ms);
  const [to, end] = await read();
  await page.clock.resume();
  return { passes: to - from, elapsed: end - start };
}
// One pass per 2 ms: the program runs the passes a frame owes at the frame,
// so each of the two readings may stand up to one frame's passes (16 ms, 8
// passes) off the clock read beside it, never more.
const onPace = (passes, elapsed) => Math.abs(passes - elapsed / 2) <= 9;
async function chooseInChooser(page, name) {
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("#open")]);
  await chooser.setFiles(name ? join(scratch, name) : []);
}

// The start-up sequence of the desktop tests: up to the dialog, the
// cancelled dialog's line, then the run of a ROM.
const version = readFileSync(join(here, "../../CMakeLists.txt"), "utf8").match(/project\(korvelle VERSION ([0-9.]+)/)[1];
const startup = readFileSync(join(here, "../fixtures/startup.txt"), "utf8").split("\n")
  .filter((line) => line && !line.startsWith("#")).map((line) => line.replaceAll("@VERSION@", version));
const dialogAt = startup.findIndex((line) => line.includes("GetOpenFileName"));
const startLines = startup.slice(0, dialogAt);
const cancelLine = startup[dialogAt];
const runLines = (path, size) => startup.slice(dialogAt + 1)
  .map((line) => line.replaceAll("@ROM@", path).replaceAll("@SIZE@", String(size)));
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
// Keypad key -> the keyboard key's code that stands for it, by place.
const codeOfKeypad = { 1: "Digit1", 4: "KeyQ", C: "Digit4", D: "KeyR" };

// 1. The bundled game: start-up in order, 4 x 4 blocks, the rate on the
//    page's own clock, the stop button, and log.txt.
{
  const { page, lines } = await openPage({ clock: true });
  check("the page is titled Korvelle", (await page.title()) === "Korvelle");
  check("start-up runs up to the choice, in order, on the console", same(lines.log, startLines),
    JSON.stringify(lines.log));
  check("and in the panel", await eventually(async () => same(await panelLines(page), startLines)));
  await page.click("#games button[data-game=pong]");
  await waitForLine(page, "[INFO]\tSeed initialized");
  const expected = [...startLines, ...runLines("rom/pong", readFileSync(join(site, "rom/pong")).length)];
  check("playing Pong continues start-up in the program's order", same(lines.log, expected),
    JSON.stringify(lines.log));
  check("the panel shows the same lines", await eventually(async () => same(await panelLines(page), expected)));
  check("the debugger channel (console.debug) carries every line", same(lines.debug, lines.log));
  check("rom/pong shows in 4 x 4 blocks", await eventually(async () => inBlocks(await canvasPixels(page))));
  // Counted over 5 s of the page's clock, the count and the clock read
  // together, so that the figure is the program's pace whatever the speed
  // of the machine the test runs on (the real clock's figures are
  // bench/web.sh's).
  const { passes, elapsed } = await pace(page, 5000);
  console.log(`  ${passes} instructions in ${elapsed.toFixed(0)} ms of the page's clock`);
  check("it runs 500 instructions a second on the page's clock, over 5 seconds", onPace(passes, elapsed),
    `${passes} in ${elapsed} ms`);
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
  check("the status says Stopped. in plain words", (await page.textContent("#status")) === "Stopped.");
  check("the last picture stays after Stop", inBlocks(await canvasPixels(page)));
  await page.context().close();
}

// 2. A ROM picked in the browser's file chooser runs; keys by position;
//    Escape ends it.
{
  const { page } = await openPage();
  await chooseInChooser(page, "digits");
  check("a ROM picked in the file chooser runs", await waitForLine(page, "[SUCCESS]\t/chosen/digits opened (32B)"));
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
  await page.click("#games button[data-game=keypad]");
  await waitForLine(page, "[INFO]\tSeed initialized");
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

// 4. A chooser cancelled before any run is the desktop's cancelled dialog:
//    its line, then rom/pong.
{
  const { page, lines } = await openPage();
  await chooseInChooser(page, null);
  check("a cancelled file chooser runs rom/pong", await waitForLine(page, "[INFO]\tSeed initialized"));
  check("after the cancelled dialog's line, in the program's order", same(lines.log,
    [...startLines, cancelLine, ...runLines("rom/pong", readFileSync(join(site, "rom/pong")).length)]),
  JSON.stringify(lines.log));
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
for (const [name, message, words] of [
  ["huge", "Rom size > 4096...", "Start-up failed: the file is over 4096 bytes."],
  ["image3585", "ROM size is too big!", "Start-up failed: the file is over 3584 bytes, more than the machine's memory takes."],
]) {
  const { page } = await openPage();
  await chooseInChooser(page, name);
  const box = await page.waitForSelector("#box[open]", { timeout: 10000 }).then(() => true, () => false);
  check(`${name}: a FATAL line shows the box`, box);
  check(`${name}: captioned Logger`, (await page.textContent("#box-caption")) === "Logger");
  check(`${name}: with the text FATAL ERROR: ${message}`,
    (await page.textContent("#box-text")) === `FATAL ERROR: ${message}`);
  await page.click("#box-ok");
  check(`${name}: once it is dismissed, the run ends with exit code 1`, (await exitCode(page)) === "1");
  check(`${name}: the status says it in plain words`, (await page.textContent("#status")) === words);
  await page.context().close();
}

// 7. A ROM that logs on every instruction (22 00 calls itself: "SP>15"
//    from the sixteenth nested call on) for ten minutes, with the log panel
//    shown: about 6.9 MB of log.txt, more than the tab keeps. The ten
//    minutes, the pace after them and the stop all run on the page's own
//    clock, so that they take less than ten real ones and do not depend on
//    the speed of the machine the test runs on.
{
  const { page } = await openPage({ clock: true });
  await chooseInChooser(page, "flood");
  await waitForLine(page, "[INFO]\tSeed initialized");
  const passes = () => page.evaluate(() => Module.ccall("korvellePasses", "number", [], []));
  for (let second = 0; second < 600; second += 10) await page.clock.runFor(10000);
  const after = await passes();
  check("ten minutes of the flood ran on the page's clock", after >= 0.95 * 300000, `${after} passes`);
  check("the panel shows the latest lines, not all of them", await eventually(() => page.$eval("#log", (panel) => {
    const shown = panel.textContent.split("\n").filter(Boolean);
    return shown.length > 0 && shown.length <= 1000 && shown.at(-1).endsWith("[INFO]\tSP>15");
  })));
  const { passes: count, elapsed } = await pace(page, 5000);
  console.log(`  after ten minutes of the flood: ${count} instructions in ${elapsed.toFixed(0)} ms of the page's clock`);
  check("after ten minutes of the flood the program keeps its pace of 500 a second",
    onPace(count, elapsed), `${count} in ${elapsed} ms`);
  // Stop, then 200 ms of the page's clock: the run has ended by then.
  await page.evaluate(() => document.getElementById("stop").click());
  await page.clock.runFor(200);
  check("and Stop ends the run within 200 ms of the page's clock",
    await page.evaluate(() => document.body.dataset.exitCode === "0"));
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
  const logTxt = readFileSync(await download.path(), "latin1");
  const logLines = logTxt.split("\n");
  const floods = logLines.filter((l) => l.endsWith("[INFO]\tSP>15")).length;
  const notes = logLines.filter((l) => /^\.\.\. \d+ lines left out \.\.\.$/.test(l));
  const leftOut = notes.length === 1 ? Number(notes[0].split(" ")[1]) : 0;
  const total = await passes();
  console.log(`  log.txt: ${logTxt.length} bytes, ${floods} flood lines kept, ${leftOut} left out`);
  check("the tab keeps log.txt to a few MB", logTxt.length <= 4.5 * 1024 * 1024, `${logTxt.length} bytes`);
  check("with one line of its own in place of the lines left out, not in the log's form",
    notes.length === 1 && leftOut > 0 && !/^\[/.test(notes[0]), JSON.stringify(notes));
  check("which says how many: the lines kept and left out are every line of the flood",
    floods + leftOut === total - 15, `${floods} kept, ${leftOut} left out, ${total} passes`);
  const noteAt = logLines.indexOf(notes[0]);
  check("the first lines come before it, from the log's first line on",
    /^\[\d\d:\d\d:\d\d\]\[INFO\]\t=== Log opended ===$/.test(logLines[0]) && noteAt > 100);
  check("and the latest after it, to the last",
    logLines.at(-2).endsWith("[INFO]\tGoodbye") && logLines.at(-3).endsWith("[INFO]\tSP>15"), logLines.at(-2));
  check("the program's log.txt reads the same from the page's file system", await page.evaluate((size) =>
    Module.FS.readFile("log.txt").length === size, logTxt.length));
  await page.context().close();
}

// 8. The page from the keyboard alone: Tab, Enter, Space and Escape do what
//    they do in any page, and the program hears its keys whatever button
//    has the focus, but not while a field that takes typing has it.
{
  const { page } = await openPage();
  const focusOn = async (id) => {
    for (let i = 0; i < 20; i++) {
      if ((await page.evaluate(() => document.activeElement?.id)) === id) return true;
      await page.keyboard.press("Tab");
    }
    return false;
  };
  check("Tab reaches the chooser's button", await focusOn("open"));
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.keyboard.press("Enter")]);
  await chooser.setFiles(join(scratch, "digits"));
  check("Enter on it opens the chooser, and the ROM runs",
    await waitForLine(page, "[SUCCESS]\t/chosen/digits opened (32B)"));
  const digitShown = async () => {
    const pixels = await canvasPixels(page);
    return [8, 9, 10, 11].every((x) => machinePixel(pixels, x, 8) === 1);
  };
  check("Tab reaches Stop during the run", await focusOn("stop"));
  await page.keyboard.down("KeyW");
  check("with Stop focused, W still reaches the machine", await eventually(digitShown));
  await page.keyboard.up("KeyW");
  check("and is let go", await eventually(async () => !(await digitShown())));
  // A field that takes typing keeps the keys it is typed with.
  await page.evaluate(() => {
    const field = Object.assign(document.createElement("input"), { type: "text", id: "typing" });
    field.setAttribute("aria-label", "typing");
    document.getElementById("side").append(field);
    field.focus();
  });
  await page.keyboard.down("KeyW");
  // The ROM answers a held key within a few instructions; 500 are ample.
  await passesGoBy(page, 500);
  check("with a text field focused, W does not reach the program, and is typed",
    !(await digitShown()) && (await page.$eval("#typing", (field) => field.value)) === "w");
  await page.keyboard.up("KeyW");
  await page.$eval("#typing", (field) => field.remove());
  check("Tab reaches Stop again", await focusOn("stop"));
  await page.keyboard.press("Enter");
  check("Enter on Stop ends the run with Goodbye", await waitForLine(page, "[INFO]\tGoodbye"));
  await page.context().close();
}
// A failed start-up's box closes by each key a dialog takes; then Start
// again works from the keyboard.
for (const key of ["Enter", "Space", "Escape"]) {
  const { page } = await openPage();
  await chooseInChooser(page, "huge");
  await page.waitForSelector("#box[open]", { timeout: 10000 });
  await page.keyboard.press(key);
  check(`${key} closes the box`, await eventually(() => page.$eval("#box", (box) => !box.open)));
  check(`then the run ends with exit code 1`, (await exitCode(page)) === "1");
  if (key === "Space") {
    await page.focus("#again");
    await Promise.all([page.waitForEvent("load"), page.keyboard.press("Space")]);
    check("Space on Start again starts the same file again, on a fresh page",
      await page.waitForSelector("#box[open]", { timeout: 10000 }).then(() => true, () => false));
  }
  await page.context().close();
}

// 9. Drops the page cannot take are answered in words, and the page stays
//    usable: a folder (dropped as the browser drops one), odd names,
//    several files at once.
{
  const { page } = await openPage();
  const folder = join(scratch, "a folder");
  mkdirSync(folder);
  const cdp = await page.context().newCDPSession(page);
  for (const type of ["dragEnter", "dragOver", "drop"]) {
    await cdp.send("Input.dispatchDragEvent",
      { type, x: 100, y: 50, data: { items: [], files: [folder], dragOperationsMask: 1 } });
  }
  const statusSays = (words) => eventually(async () => (await page.textContent("#status")).includes(words));
  check("a dropped folder is refused in words", await statusSays("is a folder"));
  const drop = (names) => page.evaluate((names) => {
    const transfer = new DataTransfer();
    for (const name of names) transfer.items.add(new File([new Uint8Array([0x12, 0x00])], name));
    document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, names);
  for (const [names, words] of [[["."], "cannot be opened"], [[".."], "cannot be opened"], [[""], "cannot be opened"],
    [["one", "two"], "Drop one ROM at a time: 2 files"]]) {
    await page.evaluate(() => { document.getElementById("status").textContent = ""; });
    await drop(names);
    check(`dropping ${JSON.stringify(names)} is answered: ${words}`, await statusSays(words));
  }
  await drop(["dropped"]);
  check("the page stays usable: a ROM dropped next runs", await waitForLine(page, "[SUCCESS]\t/chosen/dropped opened (2B)"));
  await page.context().close();
}

// 10. The player's page on a phone: 390 x 844 with touch. The whole canvas
//     is in view, in whole multiples of 64 x 32; the on-screen keypad is
//     shown, and held fingers on it move Pong's left paddle (keypad 1 up,
//     4 down) and hold several keys at once.
const touchPhone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true };
// The top row of the left paddle (column 2, five rows from row 6 down).
const leftPaddle = (pixels) => {
  for (let y = 6; y + 4 < 32; y++) if ([0, 1, 2, 3, 4].every((d) => machinePixel(pixels, 2, y + d) === 1)) return y;
  return -1;
};
const keyCentre = (page, key) => page.$eval(`#keypad button[data-code="${key}"]`, (button) => {
  const box = button.getBoundingClientRect();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
});
const canvasBox = (page) => page.$eval("#canvas", (canvas) => {
  const box = canvas.getBoundingClientRect();
  return { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height,
    viewWidth: document.documentElement.clientWidth, viewHeight: window.innerHeight };
});
const wholeMultiple = (box) => box.width % 64 === 0 && box.height === box.width / 2;
{
  const { page } = await openPage({ options: touchPhone, openLog: false });
  const box = await canvasBox(page);
  check("at 390 x 844 the whole canvas is inside the viewport",
    box.left >= 0 && box.top >= 0 && box.right <= box.viewWidth && box.bottom <= box.viewHeight, JSON.stringify(box));
  check("in a whole multiple of 64 x 32 that fills the phone's width",
    wholeMultiple(box) && box.width + 64 > box.viewWidth, JSON.stringify(box));
  check("with touch, the on-screen keypad is shown", await page.isVisible("#keypad"));
  check("it has the keypad's own layout", same(await page.$$eval("#keypad button", (buttons) =>
    buttons.map((b) => b.firstChild.textContent)), ["1", "2", "3", "C", "4", "5", "6", "D", "7", "8", "9", "E", "A", "0", "B", "F"]));
  await page.tap("#games button[data-game=pong]");
  await page.click("#log-toggle");
  check("Pong starts by a tap", await waitForLine(page, "[INFO]\tSeed initialized"));
  check("and shows its left paddle", await eventually(async () => leftPaddle(await canvasPixels(page)) >= 0));
  // Opening the log scrolled the page: the keypad comes back into view.
  await page.$eval("#keypad", (keypad) => keypad.scrollIntoView({ block: "center" }));
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  const paddleMoves = async (key, moved) => {
    const from = leftPaddle(await canvasPixels(page));
    const at = await keyCentre(page, codeOfKeypad[key]);
    await touch("touchStart", [{ ...at, id: 1 }]);
    let to = from;
    const ok = await eventually(async () => moved(from, (to = leftPaddle(await canvasPixels(page)))));
    if (!ok) console.log(`  the left paddle stood at row ${from}, then at ${to}`);
    await touch("touchEnd", []);
    return ok;
  };
  check("a finger held on keypad 4 moves the left paddle down", await paddleMoves("4", (from, to) => from >= 0 && to > from));
  check("a finger held on keypad 1 moves it up", await paddleMoves("1", (from, to) => from >= 0 && to >= 0 && to < from));
  // Two fingers at once, on the keypad check: 1 at (4, 0) and F at (52, 24).
  await page.tap("#games button[data-game=keypad]");
  await page.waitForEvent("load");
  await page.waitForFunction(() => document.getElementById("status").textContent === "Playing Keypad check.");
  const one = await keyCentre(page, "Digit1");
  const f = await keyCentre(page, "KeyV");
  await touch("touchStart", [{ ...one, id: 1 }]);
  await touch("touchMove", [{ ...one, id: 1 }, { ...f, id: 2 }]);
  check("two fingers hold two keys at once", await eventually(async () => {
    const pixels = await canvasPixels(page);
    return machinePixel(pixels, 4, 0) === 1 && machinePixel(pixels, 52, 24) === 1;
  }));
  // A touch end lists the fingers lifted.
  await touch("touchEnd", [{ ...one, id: 1 }]);
  check("lifting one lets go of its key only", await eventually(async () => {
    const pixels = await canvasPixels(page);
    return machinePixel(pixels, 4, 0) === 0 && machinePixel(pixels, 52, 24) === 1;
  }));
  await touch("touchEnd", [{ ...f, id: 2 }]);
  check("lifting the other lets go of it", await eventually(async () => machinePixel(await canvasPixels(page), 52, 24) === 0));
  await page.context().close();
}

// 11. On a desktop screen: the canvas at least three times its own size,
//     the keypad on request, worked by the mouse and the keyboard together
//     as one keyboard; full screen in and out; a second game picked during
//     a run ends it and starts.
{
  const { page } = await openPage({ options: { viewport: { width: 1280, height: 800 } } });
  const box = await canvasBox(page);
  check("at 1280 x 800 the canvas is at least 3 x 256 by 128, in whole multiples of 64 x 32",
    box.width >= 768 && wholeMultiple(box), JSON.stringify(box));
  check("without touch the keypad waits to be asked for", !(await page.isVisible("#keypad")));
  await page.click("#keypad-toggle");
  check("and shows when asked", await page.isVisible("#keypad"));
  await page.click("#games button[data-game=keypad]");
  await waitForLine(page, "[INFO]\tSeed initialized");
  const marked = async (x, y) => machinePixel(await canvasPixels(page), x, y) === 1;
  // W is keypad 5, whose marker is at (20, 8).
  const five = await keyCentre(page, "KeyW");
  await page.mouse.move(five.x, five.y);
  await page.mouse.down();
  check("the mouse held on keypad 5 holds it", await eventually(() => marked(20, 8)));
  await page.keyboard.down("KeyW");
  await page.mouse.up();
  await passesGoBy(page, 150);
  check("the keyboard's W holds it on when the mouse lets go", await marked(20, 8));
  await page.keyboard.up("KeyW");
  check("and it is let go when nothing holds it", await eventually(async () => !(await marked(20, 8))));
  await page.click("#fullscreen");
  check("full screen enters", await eventually(() => page.evaluate(() => document.fullscreenElement?.id === "player")));
  check("the canvas keeps whole multiples there", wholeMultiple(await canvasBox(page)));
  await page.click("#fullscreen");
  check("and leaves", await eventually(() => page.evaluate(() => document.fullscreenElement === null)));
  await Promise.all([page.waitForEvent("load"), page.click("#games button[data-game=pong]")]);
  await page.waitForSelector("#open:not([disabled])");
  await page.click("#log-toggle");
  check("a second game picked during a run starts on a fresh page", await waitForLine(page, "[INFO]\tOpening rom/pong")
    && await waitForLine(page, "[INFO]\tSeed initialized"));
  check("and says so", await eventually(async () => (await page.textContent("#status")) === "Playing Pong."));
  check("its keys are shown", (await page.textContent("#keys")).includes("left paddle up"));
  await page.evaluate((bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], "dropped", { type: "application/octet-stream" }));
    document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [...keyRom]);
  await page.waitForEvent("load");
  await page.waitForSelector("#open:not([disabled])");
  await page.click("#log-toggle");
  check("a file dropped during a run starts too", await waitForLine(page, "[SUCCESS]\t/chosen/dropped opened (32B)"));
  check("with all sixteen keys shown for a ROM of the user's", (await page.$$("#keys kbd")).length === 16);
  await chooseInChooser(page, null);
  await passesGoBy(page, 250);
  check("a chooser cancelled during a run leaves the run alone",
    (await page.textContent("#status")) === "Playing dropped." && !(await panelLines(page)).includes("[INFO]\tGoodbye"));
  await Promise.all([page.waitForEvent("load"), chooseInChooser(page, "digits")]);
  await page.waitForSelector("#open:not([disabled])");
  await page.click("#log-toggle");
  check("a file opened during a run starts too", await waitForLine(page, "[SUCCESS]\t/chosen/digits opened (32B)"));
  await page.context().close();
}

// 12. No keyboard trap: Tab goes round every control of the page and out
//     of it, before a run and during one.
{
  const { page } = await openPage({ openLog: false });
  const tabRound = async () => {
    const seen = [];
    for (let i = 0; i < 30; i++) {
      await page.keyboard.press("Tab");
      seen.push(await page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName));
    }
    return seen;
  };
  const before = await tabRound();
  check("Tab reaches every control before a run",
    ["open", "keypad-toggle", "fullscreen", "log-toggle", "download"].every((id) => before.includes(id))
    && before.includes("BUTTON"), JSON.stringify(before));
  check("and leaves the last one", before.filter((id) => id === "download").length >= 2, JSON.stringify(before));
  await page.click("#games button[data-game=pong]");
  await page.waitForFunction(() => document.getElementById("status").textContent === "Playing Pong.");
  const during = await tabRound();
  check("during a run too, Stop among them", ["stop", "open", "download"].every((id) => during.includes(id))
    && during.filter((id) => id === "download").length >= 2, JSON.stringify(during));
  await page.context().close();
}

// 13. axe-core finds no serious or critical fault in any state of the page.
const axeSource = readFileSync(join(here, "node_modules/axe-core/axe.min.js"), "utf8");
async function axeFaults(page) {
  if (!(await page.evaluate(() => typeof axe !== "undefined"))) await page.addScriptTag({ content: axeSource });
  return page.evaluate(async () => (await axe.run(document)).violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`));
}
for (const scheme of ["light", "dark"]) {
  const { page } = await openPage({ options: { colorScheme: scheme }, openLog: false });
  const states = [["with the choice offered", async () => {}],
    ["with the log open", () => page.click("#log-toggle")],
    ["with the keypad shown", () => page.click("#keypad-toggle")],
    ["during a run", () => page.click("#games button[data-game=pong]")
      .then(() => page.waitForFunction(() => document.getElementById("status").textContent === "Playing Pong."))],
    ["after Stop", () => page.click("#stop").then(() => page.waitForFunction(() => document.body.dataset.exitCode))]];
  for (const [state, reach] of states) {
    await reach();
    const faults = await axeFaults(page);
    check(`axe-core: no serious or critical fault ${state} (${scheme})`, faults.length === 0, faults.join("\n  "));
  }
  await page.context().close();
}
{
  const { page } = await openPage({ options: touchPhone });
  await chooseInChooser(page, "huge");
  await page.waitForSelector("#box[open]", { timeout: 10000 });
  const faults = await axeFaults(page);
  check("axe-core: none with the box up, on a phone", faults.length === 0, faults.join("\n  "));
  await page.context().close();
}

// 14. The page as a player meets it, on a phone held either way (with
//     touch) and on a laptop, light and dark: a game picked, opened or
//     dropped starts in view; the keypad marks the game's keys; a click on
//     a control leaves the keys to the game; full screen; the box of a
//     failed start-up. With KORVELLE_SHOTS=FOLDER it keeps a screenshot of
//     each state there.
const shots = process.env.KORVELLE_SHOTS;
if (shots) mkdirSync(shots, { recursive: true });
// Where the player's parts stand, in CSS px of the viewport.
const layoutOf = (page) => page.evaluate(() => {
  const rect = (element) => {
    if (!element || element.hidden) return null;
    const { left, top, right, bottom, width, height } = element.getBoundingClientRect();
    return { left, top, right, bottom, width, height };
  };
  const keys = [...document.querySelectorAll("#keypad button")].map(rect);
  return {
    view: { width: document.documentElement.clientWidth, height: window.innerHeight },
    canvas: rect(document.getElementById("canvas")),
    bar: rect(document.getElementById("bar")),
    keypad: rect(document.getElementById("keypad")),
    note: rect(document.getElementById("fullscreen-note")),
    smallestKey: keys.every(Boolean) ? Math.min(...keys.map((key) => Math.min(key.width, key.height))) : 0,
  };
});
// Within half a CSS px: the page's layout places boxes at fractions of one.
const inView = (box, view) => box !== null && box.left >= -0.5 && box.top >= -0.5 && box.right <= view.width + 0.5
  && box.bottom <= view.height + 0.5;
const sizes = [
  ["phone portrait", { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true }],
  ["phone landscape", { viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true }],
  ["laptop", { viewport: { width: 1280, height: 800 } }],
];
for (const [size, device] of sizes) {
  for (const scheme of ["light", "dark"]) {
    const touch = device.hasTouch === true;
    const said = `${size} (${scheme})`;
    const { page } = await openPage({ options: { ...device, colorScheme: scheme }, openLog: false });
    const press = (selector) => (touch ? page.tap(selector) : page.click(selector));
    const shot = (state) => shots
      && page.screenshot({ path: join(shots, `${size}-${scheme}-${state}.png`.replaceAll(" ", "-")) });
    const axeClean = async (state) => {
      const faults = await axeFaults(page);
      check(`${said}: axe-core finds no serious or critical fault ${state}`, faults.length === 0, faults.join("\n  "));
    };
    const statusIs = (words) => page.waitForFunction((words) => document.getElementById("status").textContent === words,
      words, { timeout: 10000 }).then(() => true, () => false);
    check(`${said}: the keyboard's key table is ${touch ? "folded away" : "shown"}`,
      (await page.$eval("#keys-fold", (fold) => fold.open)) === !touch);
    await shot("offered");
    await axeClean("with the choice offered");
    if (!touch) await page.click("#keypad-toggle");

    // Snake, picked from the list with the page scrolled down to it.
    await page.$eval("#games button[data-game=snake]", (button) => button.scrollIntoView({ block: "end" }));
    await press("#games button[data-game=snake]");
    check(`${said}: Snake starts`, await statusIs("Playing Snake."));
    let layout = await layoutOf(page);
    check(`${said}: a game picked far down the page starts with its canvas wholly in view`,
      inView(layout.canvas, layout.view), JSON.stringify(layout));
    if (size === "phone landscape") {
      check(`${said}: the canvas and the keypad both in view, without scrolling`,
        inView(layout.canvas, layout.view) && inView(layout.keypad, layout.view), JSON.stringify(layout));
    }
    check(`${said}: every key of the keypad at least 48 px`, layout.smallestKey >= 48, `${layout.smallestKey} px`);
    check(`${said}: the keypad marks Snake's keys with their roles`, same(await page.$$eval("#keypad button.used",
      (buttons) => buttons.map((b) => [b.firstChild.textContent, b.querySelector(".role").textContent])),
    [["5", "up"], ["7", "left"], ["8", "down"], ["9", "right"]]));
    check(`${said}: and leaves the others as keys`, (await page.$$eval("#keypad button:not(.used)",
      (buttons) => buttons.filter((b) => !b.disabled && b.querySelector(".role").textContent === "").length)) === 12);
    await shot("playing");
    await axeClean("with a game's keys marked");

    // Full screen, with the keypad shown: beside the canvas when the screen
    // is held sideways, under it otherwise; the canvas as large as fits.
    const pageCanvas = layout.canvas;
    await press("#fullscreen");
    const full = await eventually(() => page.evaluate(() => document.fullscreenElement?.id === "player"));
    check(`${said}: full screen enters`, full);
    if (full) {
      const landscape = device.viewport.width > device.viewport.height;
      const laidOut = async () => {
        layout = await layoutOf(page);
        const { view, canvas, bar, keypad, note } = layout;
        const beside = keypad.left >= canvas.right;
        const column = [canvas, bar, note, ...(beside ? [] : [keypad])].filter(Boolean);
        const row = [canvas, ...(beside ? [keypad] : [])];
        const high = Math.max(...column.map((b) => b.bottom)) - Math.min(...column.map((b) => b.top));
        const wide = Math.max(...row.map((b) => b.right)) - Math.min(...row.map((b) => b.left));
        // One step more (64 x 32) would not fit, the screen's padding aside.
        const largest = view.height - high < 32 + 16 || view.width - wide < 64 + 16;
        // The whole screen never shows the game smaller than the page did.
        return wholeMultiple(canvas) && [canvas, bar, keypad].every((b) => inView(b, view)) && largest
          && canvas.width >= pageCanvas.width
          && (landscape ? beside : keypad.top >= canvas.bottom) && layout.smallestKey >= 48;
      };
      check(`${said}: in full screen the canvas is the largest whole multiple that fits, no smaller than on the page, `
        + `the keypad ${landscape ? "beside" : "under"} it, every key at least 48 px`, await eventually(laidOut),
      JSON.stringify({ pageCanvas, ...layout }));
      await shot("full-screen");
      await axeClean("in full screen");
      await press("#fullscreen");
      await eventually(() => page.evaluate(() => document.fullscreenElement === null));
      const backAsBefore = async () => {
        layout = await layoutOf(page);
        return layout.canvas.width === pageCanvas.width && inView(layout.canvas, layout.view)
          && inView(layout.keypad, layout.view);
      };
      check(`${said}: full screen left, the canvas is back at its size on the page, in view with the keypad`,
        await eventually(backAsBefore), JSON.stringify({ pageCanvas, ...layout }));
      // The keypad hidden in full screen, then full screen left, then the
      // keypad shown again: the player stays in view through each.
      await press("#fullscreen");
      await eventually(() => page.evaluate(() => document.fullscreenElement?.id === "player"));
      await press("#keypad-toggle");
      await press("#fullscreen");
      await eventually(() => page.evaluate(() => document.fullscreenElement === null));
      check(`${said}: the keypad hidden in full screen, then full screen left: the canvas is in view`,
        await eventually(async () => inView((layout = await layoutOf(page)).canvas, layout.view)), JSON.stringify(layout));
      await press("#keypad-toggle");
      check(`${said}: the keypad shown again: the canvas and the keypad both in view`, await eventually(async () => {
        layout = await layoutOf(page);
        return inView(layout.canvas, layout.view) && inView(layout.keypad, layout.view);
      }), JSON.stringify(layout));
      await shot("full-screen-left");
      await axeClean("with full screen left and the keypad shown again");
    }

    // A click on a control, then the keys: they go to the game, and the
    // focused button keeps Enter for itself.
    await page.$eval("#games button[data-game=keypad]", (button) => button.scrollIntoView({ block: "end" }));
    await Promise.all([page.waitForEvent("load"), press("#games button[data-game=keypad]")]);
    check(`${said}: the Keypad check, picked from the list during a run, starts on a fresh page`,
      await statusIs("Playing Keypad check."));
    layout = await layoutOf(page);
    check(`${said}: with its canvas wholly in view, not at the list's place`, inView(layout.canvas, layout.view),
      JSON.stringify(layout));
    await page.click("#log-toggle");
    check(`${said}: a click leaves the focus on the Log button`,
      (await page.evaluate(() => document.activeElement.id)) === "log-toggle");
    await page.keyboard.down("KeyW");
    check(`${said}: W held after the click reaches the machine`,
      await eventually(async () => machinePixel(await canvasPixels(page), 20, 8) === 1));
    await page.keyboard.up("KeyW");
    await page.keyboard.press("Enter");
    const enterKept = (await page.getAttribute("#log-toggle", "aria-expanded")) === "false";
    await page.keyboard.press("Space");
    check(`${said}: and Enter and Space stay the button's`,
      enterKept && (await page.getAttribute("#log-toggle", "aria-expanded")) === "true");

    // A file the machine cannot take: the program's box, styled as the page.
    await Promise.all([page.waitForEvent("load"), chooseInChooser(page, "huge")]);
    const box = await page.waitForSelector("#box[open]", { timeout: 10000 }).then(() => true, () => false);
    check(`${said}: a failed start-up shows the box`, box);
    const shown = await page.evaluate(() => {
      const dialog = document.getElementById("box");
      const { left, top, right, bottom } = dialog.getBoundingClientRect();
      return { caption: document.getElementById("box-caption").textContent,
        text: document.getElementById("box-text").textContent,
        reason: document.getElementById("box-reason").textContent,
        reasonShown: !document.getElementById("box-reason").hidden,
        font: getComputedStyle(dialog).fontFamily === getComputedStyle(document.body).fontFamily,
        box: { left, top, right, bottom } };
    });
    check(`${said}: captioned Logger, with the text FATAL ERROR: Rom size > 4096...`,
      shown.caption === "Logger" && shown.text === "FATAL ERROR: Rom size > 4096...", JSON.stringify(shown));
    check(`${said}: the reason in plain words beside it, in the page's type, in view`,
      shown.reasonShown && shown.reason === "Start-up failed: the file is over 4096 bytes." && shown.font
      && inView(shown.box, layout.view), JSON.stringify(shown));
    await shot("box");
    await axeClean("with the box up");
    if (touch) {
      await page.tap("#box-ok");
    } else {
      await page.keyboard.press("Escape");
    }
    check(`${said}: the box closes by ${touch ? "a tap on OK" : "Escape"}, then the run ends with exit code 1`,
      await eventually(() => page.$eval("#box", (dialog) => !dialog.open)) && (await exitCode(page)) === "1");

    // A ROM dropped with the page scrolled to its end.
    if (size === "phone portrait") {
      await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
      await Promise.all([page.waitForEvent("load"), page.evaluate((bytes) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(bytes)], "dropped", { type: "application/octet-stream" }));
        document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }, [...keyRom])]);
      check(`${said}: a ROM dropped at the page's end starts`, await statusIs("Playing dropped."));
      layout = await layoutOf(page);
      check(`${said}: with its canvas wholly in view`, inView(layout.canvas, layout.view), JSON.stringify(layout));
    }
    await page.context().close();
  }
}

// 15. A quick tap on the on-screen keypad (a finger's, or a click),
//     quicker than a frame, still reaches the machine, three times out of
//     three.
for (const [size, device] of [["phone", touchPhone], ["laptop", { viewport: { width: 1280, height: 800 } }]]) {
  let reached = 0;
  for (let round = 0; round < 3; round++) {
    const { page } = await openPage({ options: device, openLog: false });
    await chooseInChooser(page, "latch");
    await page.waitForFunction(() => document.getElementById("status").textContent === "Playing latch.");
    if (!device.hasTouch) await page.click("#keypad-toggle");
    await passesGoBy(page, 20);
    const five = '#keypad button[data-code="KeyW"]';
    await (device.hasTouch ? page.tap(five) : page.click(five));
    if (await eventually(async () => machinePixel(await canvasPixels(page), 0, 0) === 1)) reached++;
    if (round === 0) {
      // The key stays under the finger or the mouse: it must not look like
      // a key the game uses (outlined), which it is not.
      const borders = await page.$$eval('#keypad button[data-code="KeyW"], #keypad button[data-code="KeyE"]',
        (buttons) => buttons.map((b) => getComputedStyle(b).borderTopColor));
      check(`${size}: a key ${device.hasTouch ? "tapped" : "clicked"} keeps the look of a key the game does not use`,
        borders[0] === borders[1], JSON.stringify(borders));
    }
    await page.context().close();
  }
  check(`${size}: a quick ${device.hasTouch ? "tap" : "click"} on keypad 5 reaches the machine`, reached === 3,
    `${reached} of 3`);
}

check("no error on the console", consoleErrors.length === 0, consoleErrors.join("\n  "));
await browser.close();
server.kill();
finish();
