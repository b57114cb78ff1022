// The ROM writer's workbench in Debian's Chromium, driven by playwright-core,
// against korvelle-asm and korvelle-run of the native build.
//   node workbench_test.mjs SITE-FOLDER TOOLS-FOLDER
// Every bundled game of rom-src/ is run on the page and by korvelle-run with
// the same seeds and key holds, and the two must agree field for field and
// pixel for pixel. The figures for the documentation are printed as it goes.
import { chromium } from "playwright-core";
import { check, finish } from "./check.mjs";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { deflateRawSync, gzipSync } from "node:zlib";

const site = process.argv[2];
const tools = resolve(process.argv[3]);
const here = fileURLToPath(new URL(".", import.meta.url));
const romSource = join(here, "../../rom-src");
const scratch = mkdtempSync(join(tmpdir(), "korvelle-workbench-"));
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// korvelle-asm's bytes, or its diagnostics, for a source.
// It runs in the scratch folder, so that its messages name the file as the
// page names it: work.asm.
function asm(source, file = "work.asm") {
  writeFileSync(join(scratch, file), source);
  const output = join(scratch, "out.ch8");
  const made = spawnSync(join(tools, "korvelle-asm"), [file, "-o", output], { cwd: scratch, encoding: "utf8" });
  return made.status === 0 ? { ok: true, bytes: [...readFileSync(output)], text: made.stderr }
    : { ok: false, text: made.stderr };
}
function listing(source) {
  const input = join(scratch, "listed.asm");
  writeFileSync(input, source);
  return execFileSync(join(tools, "korvelle-asm"), [input, "-o", join(scratch, "listed.ch8"), "--listing", "-w"])
    .toString().split("\n");
}

// korvelle-run's output parsed into state()'s fields.
function runner(romBytes, steps, seed, holds) {
  const rom = join(scratch, "run.ch8");
  writeFileSync(rom, Buffer.from(romBytes));
  const args = [rom, "--steps", String(steps), "--seed", String(seed), "--registers"];
  for (const h of holds) args.push("--hold", `${h.keys}@${h.from}${h.to >= 0 ? `-${h.to}` : ""}`);
  const text = execFileSync(join(tools, "korvelle-run"), args).toString();
  const lines = text.split("\n");
  const fields = Object.fromEntries(lines.slice(32).join(" ").trim().split(/\s+/).map((item) => {
    const [key, value] = item.split("=");
    return [key, parseInt(value, 16)];
  }));
  return {
    text,
    state: {
      V: [...Array(16).keys()].map((i) => fields[`V${i.toString(16).toUpperCase()}`]),
      I: fields.I, PC: fields.PC, SP: fields.SP, DT: fields.DT, display: lines.slice(0, 32),
    },
  };
}
const machineFields = (s) => ({ V: s.V, I: s.I, PC: s.PC, SP: s.SP, DT: s.DT, display: s.display });

const server = spawn("node", [join(here, "../../web/serve.mjs"), site, "0"], { stdio: ["ignore", "pipe", "inherit"] });
// The server goes with this process, however it ends.
process.on("exit", () => server.kill());
const url = await new Promise((resolve) => server.stdout.once("data", (data) => resolve(data.toString().trim())));
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] });
const consoleErrors = [];

// prepare(page), when given, runs before the page loads (to install the
// test's clock, or to put something in its storage).
async function openWorkbench(context, fragment = "", prepare = null) {
  context ??= await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  if (prepare) await prepare(page);
  // keptFiles(), keptSources(): the files kept in the browser, and their
  // sources.
  await page.addInitScript(() => {
    window.keptFiles = () => Object.keys(localStorage).filter((k) => k.startsWith("korvelle-workbench-file:"))
      .map((k) => JSON.parse(localStorage.getItem(k)));
    window.keptSources = () => window.keptFiles().map((f) => f.source);
  });
  page.on("console", (message) => {
    if (message.type() === "error") consoleErrors.push(message.text());
  });
  page.on("pageerror", (error) => consoleErrors.push(String(error)));
  const started = Date.now();
  await page.goto(`${url}workbench.html${fragment}`);
  await page.waitForSelector("body[data-ready] .cm-content[contenteditable=true]", { timeout: 20000 });
  return { page, context, loadMs: Date.now() - started };
}
const wb = (page, body, arg) => page.evaluate(body, arg);
// The key that takes Pong past its title, as a hold the page and korvelle-run
// both take.
const pongStart = { keys: "5", from: 1000, to: 1100 };
// Pong's DRW lines that run once the game is started, in the order they
// first run, and the instruction count at which a line first runs, from
// korvelle-run's trace (one line an instruction, its address first).
function pongDraws(pong) {
  const listed = listing(pong);
  const sourceLines = pong.split("\n");
  writeFileSync(join(scratch, "pong.ch8"), Buffer.from(asm(pong).bytes));
  const trace = execFileSync(join(tools, "korvelle-run"), [join(scratch, "pong.ch8"), "--steps", "20000", "--trace",
    "--hold", `${pongStart.keys}@${pongStart.from}-${pongStart.to}`]).toString().split("\n");
  const firstRun = (line) => trace.findIndex((l) => l.startsWith(listed[line - 1].slice(0, 3).padStart(4, "0") + " "));
  const lines = sourceLines.map((text, i) => i + 1)
    .filter((line) => /^[0-9A-F]{3}  [0-9A-F]{4}/.test(listed[line - 1] ?? "") && /^\s*drw/i.test(sourceLines[line - 1]))
    .filter((line) => firstRun(line) > pongStart.to)
    .sort((a, b) => firstRun(a) - firstRun(b));
  return { lines, firstRun };
}
const untilPaused = (page) =>
  page.waitForFunction(() => !window.korvelleWorkbench.state().running, null, { timeout: 60000, polling: 20 });
// The diagnostics the editor itself shows, by line and column.
const shownDiagnostics = (page) => page.evaluate(() => window.korvelleWorkbench.shownDiagnostics());

const games = readdirSync(romSource).filter((f) => f.endsWith(".asm")).sort();
// A ROM of random numbers, so that the generator is compared draw for draw:
// each frame draws a sprite of random bytes at a random place.
const randomSource = `start:  rnd v0, 0x3f
        rnd v1, 0x1f
        rnd v2, 0xff
        rnd v3, 0xff
        ld i, sprite
        ld [i], v3
        ld i, sprite
        drw v0, v1, 2
        ld v4, 3
        ld dt, v4
wait:   ld v5, dt
        se v5, 0
        jp wait
        jp start
sprite: db 0, 0, 0, 0
`;

// 1. Load, and a diagnostic as one types.
{
  const { page, context, loadMs } = await openWorkbench();
  console.log(`  the page's load to an editable source: ${loadMs} ms`);
  check("the workbench is titled", (await page.title()) === "Korvelle workbench");
  const pong = readFileSync(join(romSource, "pong.asm"), "utf8");
  check("with no work kept, it opens the bundled pong source", (await wb(page, () => window.korvelleWorkbench.source())) === pong);
  await wb(page, () => window.korvelleWorkbench.setSource("        cls\n        ld v0, 1\nloop:   jp loop\n", "work"));
  // Typed at the end of line 2: an operand out of range.
  await page.click(".cm-content");
  await page.keyboard.press("Control+End");
  await page.keyboard.type("        add v1, 0x1FF\n");
  const typed = await wb(page, () => window.korvelleWorkbench.source());
  const expected = asm(typed);
  const [, line, column, message] = expected.text.match(/^work\.asm:(\d+):(\d+): error: (.*)$/m) ?? [];
  const shown = await page.waitForFunction(() => window.korvelleWorkbench.shownDiagnostics().length > 0,
    null, { timeout: 10000 }).then(() => shownDiagnostics(page), () => []);
  check("a typed line with an error shows korvelle-asm's diagnostic at its line and column",
    shown.length === 1 && same(shown[0], { severity: "error", line: Number(line), column: Number(column), message }),
    `${JSON.stringify(shown)} against ${expected.text}`);
  check("diagnostics() gives the same", same(await wb(page, () => window.korvelleWorkbench.diagnostics()), shown));
  check("the error is marked in the text", (await page.locator(".cm-lintRange-error").count()) > 0);
  check("and the messages show korvelle-asm's own text",
    (await page.textContent("#messages")) === expected.text,
    await page.textContent("#messages"));
  // The fix: the operand made a byte.
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("End");
  for (let i = 0; i < 3; i++) await page.keyboard.press("Backspace");
  await page.keyboard.type("FF");
  const fixed = await page.waitForFunction(() => window.korvelleWorkbench.shownDiagnostics().length === 0,
    null, { timeout: 10000 }).then(() => true, () => false);
  check("the fix clears it", fixed && (await page.locator(".cm-lintRange-error").count()) === 0);
  // Highlighting: each kind of token in a colour of its own.
  await wb(page, () => window.korvelleWorkbench.setSource("start:  ld v0, 0x12 ; a note\n"));
  const colours = await page.evaluate(() => {
    const spans = [...document.querySelectorAll(".cm-line span")];
    const colour = (text) => {
      const span = spans.find((s) => s.textContent.trim() === text);
      return span ? getComputedStyle(span).color : null;
    };
    return ["start", "ld", "v0", "0x12", "; a note"].map(colour);
  });
  check("labels, mnemonics, registers, numbers and comments are highlighted each in their colour",
    colours.every((c) => c !== null) && new Set(colours).size === colours.length, JSON.stringify(colours));
  const warned = "        ld v0, k ; waits\nloop:   jp loop\n";
  await wb(page, (text) => window.korvelleWorkbench.setSource(text), warned);
  const warnings = await wb(page, () => window.korvelleWorkbench.diagnostics());
  const cli = asm(warned).text;
  check("a warning comes with korvelle-asm's severity, line, column and text", warnings.length > 0 &&
    warnings.every((w) => w.severity === "warning" && cli.includes(`work.asm:${w.line}:${w.column}: warning: ${w.message}\n`)),
    `${JSON.stringify(warnings)} against ${cli}`);
  await context.close();
}

// 2. state() against korvelle-run: every game, seeds, hold plans; seek back.
{
  const { page, context } = await openWorkbench();
  const plans = [[], [{ keys: "5", from: 100, to: 400 }], [{ keys: "1C", from: 50, to: 3000 }, { keys: "4", from: 2000, to: -1 }]];
  const sources = [...games.map((g) => [g, readFileSync(join(romSource, g), "utf8")]), ["random numbers", randomSource]];
  for (const [gameName, source] of sources) {
    const bytes = asm(source).bytes;
    await wb(page, (text) => window.korvelleWorkbench.setSource(text), source);
    check(`${gameName}: the page's ROM is korvelle-asm's`, same(await wb(page, () => window.korvelleWorkbench.rom()), bytes));
    for (const [seed, plan, steps] of [[1, plans[0], 5000], [7, plans[1], 3000], [12345, plans[2], 8000], [4294967295, plans[1], 1200]]) {
      const what = `${gameName}, seed ${seed}, holds ${JSON.stringify(plan)}`;
      await wb(page, ({ seed, plan }) => {
        const w = window.korvelleWorkbench;
        w.setSeed(seed);
        w.clearHolds();
        for (const h of plan) w.hold(h.keys, h.from, h.to);
        w.reset();
      }, { seed, plan });
      const after = await wb(page, (n) => (window.korvelleWorkbench.step(n), window.korvelleWorkbench.state()), steps);
      const want = runner(bytes, steps, seed, plan);
      check(`${what}: state() after step(${steps}) is korvelle-run's`, after.count === steps &&
        same(machineFields(after), want.state), JSON.stringify({ page: machineFields(after), run: want.state }));
      check(`${what}: and so is its text`, (await wb(page, () => window.korvelleWorkbench.runnerText())) === want.text);
      for (const back of [Math.floor(steps / 3), steps - 1, 0]) {
        const seen = await wb(page, (k) => (window.korvelleWorkbench.seek(k), window.korvelleWorkbench.state()), back);
        check(`${what}: seek(${back}) back is korvelle-run's state at ${back}`, seen.count === back &&
          same(machineFields(seen), runner(bytes, back, seed, plan).state));
      }
    }
  }
  // Plans and seeds korvelle-run refuses are refused here too.
  const refusals = await wb(page, () => {
    const w = window.korvelleWorkbench;
    const refused = (f) => {
      try {
        f();
        return false;
      } catch {
        return true;
      }
    };
    return [refused(() => w.hold("5", 100, 100)), refused(() => w.hold("G", 0)), refused(() => w.hold("5", -1)),
      refused(() => w.setSeed(4294967296)), refused(() => w.setSeed(1.5)), !refused(() => w.hold("5", 0, 1))];
  });
  check("a hold that holds nothing, a key that is no hex digit, and a seed out of range are refused",
    refusals.every(Boolean), JSON.stringify(refusals));
  // The stack and its depth: a call three deep.
  const calls = "        call one\nhere:   jp here\none:    call two\n        ret\ntwo:    call three\n        ret\nthree:  jp three\n";
  await wb(page, (text) => window.korvelleWorkbench.setSource(text), calls);
  const deep = await wb(page, () => (window.korvelleWorkbench.step(20), window.korvelleWorkbench.state()));
  check("the stack holds the return addresses in use", same(deep.stack, [0x202, 0x206, 0x20a]) && deep.SP === 3,
    JSON.stringify(deep));
  await context.close();
}

// 3. Breakpoints: from the API and from a click in the gutter.
{
  const { page, context } = await openWorkbench();
  const pong = readFileSync(join(romSource, "pong.asm"), "utf8");
  await wb(page, (text) => window.korvelleWorkbench.setSource(text), pong);
  const listed = listing(pong);
  const sourceLines = pong.split("\n");
  const instructionLines = pongDraws(pong).lines;
  const line = instructionLines[Math.floor(instructionLines.length / 2)];
  const address = parseInt(listed[line - 1].slice(0, 3), 16);
  const placed = await wb(page, (l) => window.korvelleWorkbench.setBreakpoint(l), line);
  check("setBreakpoint puts a breakpoint on an instruction's line", placed === line);
  // Pong waits on its title for a key: one, pressed and let go, starts it.
  await wb(page, (h) => {
    window.korvelleWorkbench.hold(h.keys, h.from, h.to);
    window.korvelleWorkbench.setSpeed("fast");
    window.korvelleWorkbench.run();
  }, pongStart);
  await untilPaused(page);
  let s = await wb(page, () => window.korvelleWorkbench.state());
  check("the run stops before the breakpoint's instruction, PC at its address", s.PC === address && s.count > 0,
    `PC ${s.PC.toString(16)}, wanted ${address.toString(16)}`);
  check("its line is marked as PC's", (await wb(page, () => window.korvelleWorkbench.pcLine())) === line);
  check("the status says where it stopped", (await page.textContent("#status")).includes(`line ${line}`));
  const first = s.count;
  await wb(page, () => window.korvelleWorkbench.run());
  await untilPaused(page);
  s = await wb(page, () => window.korvelleWorkbench.state());
  check("Run goes on from a breakpoint and stops there again", s.PC === address && s.count > first);
  // A label-only line takes the breakpoint of the instruction below it.
  const labelLine = sourceLines.findIndex((text, i) => /^\w+:\s*(;.*)?$/.test(text) &&
    /^[0-9A-F]{3}  [0-9A-F]{4}/.test(listed[i + 1] ?? "")) + 1;
  if (labelLine > 0) {
    check("a breakpoint asked for on a label's line goes to its instruction",
      (await wb(page, (l) => window.korvelleWorkbench.setBreakpoint(l), labelLine)) === labelLine + 1);
  }
  await wb(page, () => {
    for (const l of window.korvelleWorkbench.breakpoints()) window.korvelleWorkbench.clearBreakpoint(l);
  });
  check("breakpoints clear", (await wb(page, () => window.korvelleWorkbench.breakpoints())).length === 0);
  await wb(page, () => window.korvelleWorkbench.clearHolds());
  // A click in the gutter, on a small program.
  await wb(page, (text) => window.korvelleWorkbench.setSource(text), "        ld v0, 0\nloop:   add v0, 1\n        ld v1, v0\n        jp loop\n");
  // The breakpoint gutter, at the height of line 3's number.
  const clickGutter = async (line) => {
    const number = await page.locator(".cm-lineNumbers .cm-gutterElement", { hasText: new RegExp(`^${line}$`) }).boundingBox();
    const gutter = await page.locator(".cm-breakpoint-gutter").boundingBox();
    await page.mouse.click(gutter.x + gutter.width / 2, number.y + number.height / 2);
  };
  await clickGutter(3);
  check("a click in the gutter sets a breakpoint on that line", same(await wb(page, () => window.korvelleWorkbench.breakpoints()), [3]));
  await wb(page, () => window.korvelleWorkbench.run());
  await untilPaused(page);
  s = await wb(page, () => window.korvelleWorkbench.state());
  check("and the run stops before it: PC 0x204, after two instructions", s.PC === 0x204 && s.count === 2, JSON.stringify(s));
  await wb(page, () => window.korvelleWorkbench.run());
  await untilPaused(page);
  s = await wb(page, () => window.korvelleWorkbench.state());
  check("once round the loop, again", s.PC === 0x204 && s.count === 5 && s.V[0] === 2);
  await clickGutter(3);
  check("a second click clears it", (await wb(page, () => window.korvelleWorkbench.breakpoints())).length === 0);
  // Step to frame: stops right after an FX07 that read 0.
  await wb(page, (text) => window.korvelleWorkbench.setSource(text), randomSource);
  // The memory view: the four bytes that ld [i], v3 writes (V0..V3) show
  // as changed; PC and I are marked.
  await wb(page, () => window.korvelleWorkbench.step(5));
  await page.click("#step");
  const marks = await page.evaluate(() => ({
    changed: [...document.querySelectorAll("#memory .changed")].map((e) => e.textContent),
    pc: document.querySelectorAll("#memory .pc").length,
    index: document.querySelectorAll("#memory .index").length,
  }));
  const written = await wb(page, () => window.korvelleWorkbench.state());
  check("the memory view shows the bytes an instruction wrote as changed, and marks PC and I",
    same(marks.changed.map((t) => parseInt(t, 16)), written.V.slice(0, 4)) && marks.pc === 2 && marks.index === 1,
    JSON.stringify({ marks, V3: written.V[3] }));
  const sprite = (await page.textContent("#sprite")).split("\n");
  check("the sprite view shows the bytes from I as rows of pixels", sprite.length === 15 &&
    sprite[0] === `${written.I.toString(16).toUpperCase().padStart(3, "0")} 00 ········`, sprite[0]);
  await page.click("#back");
  check("Step back goes back one instruction", (await wb(page, () => window.korvelleWorkbench.state())).count === 5);
  await wb(page, () => window.korvelleWorkbench.reset());
  await page.click("#frame");
  const framed = await wb(page, () => window.korvelleWorkbench.state());
  await wb(page, (n) => window.korvelleWorkbench.seek(n - 1), framed.count);
  const before = await wb(page, () => window.korvelleWorkbench.state());
  check("Step to frame stops after the program read a delay timer of 0",
    framed.count > 0 && framed.V[5] === 0 && before.PC === 0x214 && before.DT === 0, JSON.stringify({ framed, before }));
  await context.close();
}

// 4. Files: downloads, the share link, a reload, a ROM without source.
{
  const { page, context } = await openWorkbench();
  for (const game of games) {
    await page.selectOption("#example", game);
    const source = readFileSync(join(romSource, game), "utf8");
    await page.waitForFunction((text) => window.korvelleWorkbench.source() === text, source);
    const [rom] = await Promise.all([page.waitForEvent("download"), page.click("#download-rom")]);
    check(`${game}: the downloaded ROM is byte for byte korvelle-asm's`,
      same([...readFileSync(await rom.path())], asm(source).bytes), rom.suggestedFilename());
    const [text] = await Promise.all([page.waitForEvent("download"), page.click("#download-source")]);
    check(`${game}: the downloaded source is the source`, readFileSync(await text.path(), "utf8") === source);
  }
  const work = "; my work\n        ld v0, 5\nloop:   jp loop\n";
  await wb(page, (text) => window.korvelleWorkbench.setSource(text), work);
  await page.click("#share");
  const link = await page.waitForFunction(() => document.getElementById("share-link").value).then((h) => h.jsonValue());
  check("the share link holds the source in the fragment", new URL(link).hash.startsWith("#src="));
  const other = await openWorkbench(null, new URL(link).hash);
  check("the share link reopens the same source in a fresh browser",
    (await wb(other.page, () => window.korvelleWorkbench.source())) === work);
  await other.page.click(".cm-content");
  await other.page.keyboard.press("Control+End");
  await other.page.keyboard.type("; more\n");
  await other.page.waitForFunction(() => keptSources().some((source) => /; more/.test(source)));
  await other.page.reload();
  await other.page.waitForSelector("body[data-ready]");
  check("edited, the shared source is work in progress that a reload keeps",
    (await wb(other.page, () => window.korvelleWorkbench.source())) === work + "; more\n");
  await other.context.close();
  // A reload keeps the work.
  await page.goto(`${url}workbench.html`);
  await page.waitForSelector("body[data-ready]");
  await page.click(".cm-content");
  await page.keyboard.press("Control+End");
  await page.keyboard.type("; typed before the reload\n");
  const before = await wb(page, () => window.korvelleWorkbench.source());
  await wb(page, () => window.korvelleWorkbench.setSeed(99));
  await page.waitForFunction((text) => keptSources().includes(text), before);
  await page.reload();
  await page.waitForSelector("body[data-ready]");
  check("a reload keeps the work", (await wb(page, () => window.korvelleWorkbench.source())) === before);
  check("and the seed", (await page.inputValue("#seed")) === "99");
  // A ROM opened without its source.
  const romBytes = asm(readFileSync(join(romSource, "keypad.asm"), "utf8")).bytes;
  writeFileSync(join(scratch, "mystery.ch8"), Buffer.from(romBytes));
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("#open")]);
  await chooser.setFiles(join(scratch, "mystery.ch8"));
  await page.waitForFunction(() => window.korvelleWorkbench.source().startsWith("; Disassembled from mystery.ch8"));
  const opened = await wb(page, () => window.korvelleWorkbench.source());
  check("a ROM opened without source shows its disassembly in the editor", /^\s+\w+/m.test(opened.split("\n")[1]));
  check("which reassembles to the same bytes", same(await wb(page, () => window.korvelleWorkbench.rom()), romBytes));
  await wb(page, () => {
    window.korvelleWorkbench.setSeed(3);
    window.korvelleWorkbench.hold("7", 10, 900);
    window.korvelleWorkbench.step(1000);
  });
  const ran = await wb(page, () => window.korvelleWorkbench.state());
  check("and it runs as korvelle-run runs the ROM", same(machineFields(ran), runner(romBytes, 1000, 3, [{ keys: "7", from: 10, to: 900 }]).state));
  check("the view around PC shows its disassembly", (await page.textContent("#disassembly")).includes(`${ran.PC.toString(16).toUpperCase().padStart(3, "0")}`));
  // A file larger than the program area is refused, and the work stays.
  writeFileSync(join(scratch, "huge.ch8"), Buffer.alloc(3585));
  const [big] = await Promise.all([page.waitForEvent("filechooser"), page.click("#open")]);
  await big.setFiles(join(scratch, "huge.ch8"));
  const refused = await page.waitForFunction(() => /larger than the 3584 bytes/.test(document.getElementById("status").textContent))
    .then(() => true, () => false);
  check("a ROM larger than the program area is refused, and the source stays",
    refused && (await wb(page, () => window.korvelleWorkbench.source())) === opened);
  // Pictures.
  const [png] = await Promise.all([page.waitForEvent("download"), page.click("#png")]);
  const pngBytes = readFileSync(await png.path());
  check("the PNG is a 256 x 128 PNG", pngBytes.subarray(1, 4).toString() === "PNG" &&
    pngBytes.readUInt32BE(16) === 256 && pngBytes.readUInt32BE(20) === 128);
  // Play in Korvelle: the player's tab gets the ROM.
  const [player] = await Promise.all([context.waitForEvent("page"), page.click("#play")]);
  // The player's log.txt, which holds every line whether its panel is open
  // or not.
  const played = await player.waitForFunction((size) => {
    try {
      return Module.FS.readFile("log.txt", { encoding: "utf8" }).includes(`/chosen/mystery opened (${size}B)`);
    } catch (e) {
      return false;
    }
  }, romBytes.length, { timeout: 20000 }).then(() => true, () => false);
  check("Play in Korvelle opens the player with the ROM", played);
  // The GIF of a run whose display changes all the time.
  await wb(page, (text) => window.korvelleWorkbench.setSource(text), randomSource);
  await wb(page, () => window.korvelleWorkbench.step(4000));
  const gif = await wb(page, async () => {
    const bytes = window.korvelleWorkbench.gif();
    const decoder = new ImageDecoder({ data: bytes, type: "image/gif" });
    await decoder.tracks.ready;
    const frames = decoder.tracks.selectedTrack.frameCount;
    const { image } = await decoder.decode({ frameIndex: frames - 1 });
    const canvas = new OffscreenCanvas(256, 128);
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, 256, 128).data;
    const rows = [];
    for (let y = 0; y < 32; y++) {
      let row = "";
      for (let x = 0; x < 64; x++) row += data[((y * 4 + 1) * 256 + x * 4 + 1) * 4] > 127 ? "#" : ".";
      rows.push(row);
    }
    return { frames, rows };
  });
  const now = await wb(page, () => window.korvelleWorkbench.state());
  // A frame every 20 ms of the last 5 s, less those that show no change.
  check("the GIF decodes, frame by frame, its last frame the display now",
    gif.frames > 20 && gif.frames <= 251 && same(gif.rows, now.display), JSON.stringify({ frames: gif.frames }));
  check("and making it leaves the run where it stood", now.count === 4000);
  await context.close();
}

// 5. The keyboard alone, and axe-core.
{
  const { page, context } = await openWorkbench();
  await wb(page, (text) => window.korvelleWorkbench.setSource(text), readFileSync(join(romSource, "keypad.asm"), "utf8"));
  await page.focus("#example");
  const reach = async (id) => {
    for (let i = 0; i < 80; i++) {
      if ((await page.evaluate(() => document.activeElement.id)) === id) return true;
      await page.keyboard.press("Tab");
    }
    return false;
  };
  check("Tab reaches the Step button", await reach("step"));
  await page.keyboard.press("Enter");
  check("Enter steps one instruction", (await wb(page, () => window.korvelleWorkbench.state())).count === 1);
  check("Tab reaches Run", await page.focus("#example").then(() => reach("run")));
  await page.keyboard.press("Enter");
  check("Enter runs", (await wb(page, () => window.korvelleWorkbench.state())).running);
  check("Tab reaches the display", await reach("display"));
  const pressedAt = (await wb(page, () => window.korvelleWorkbench.state())).count;
  await page.keyboard.down("KeyW");
  const held = await page.waitForFunction(() => /5@\d+/.test(document.getElementById("holds").textContent))
    .then(() => true, () => false);
  await page.keyboard.up("KeyW");
  const recorded = await page.textContent("#holds");
  check("a key held on the focused display is recorded as keypad 5 at the count", held &&
    Number(recorded.match(/5@(\d+)/)?.[1]) >= pressedAt, recorded);
  await page.focus("#run");
  await page.keyboard.press("Enter");
  check("Enter on Pause pauses", !(await wb(page, () => window.korvelleWorkbench.state()).then((s) => s.running)));
  // Keys pressed on the display are recorded at the count, and replayed;
  // pressed again after going back, they replace what was recorded after.
  await page.focus("#forget");
  await page.keyboard.press("Enter");
  check("Forget keys drops the recorded keys", (await page.textContent("#holds")) === "No keys recorded.");
  await wb(page, () => window.korvelleWorkbench.reset());
  await page.focus("#display");
  const keysAt = async (plan) => {
    for (const [action, value] of plan) {
      if (action === "step") await wb(page, (n) => window.korvelleWorkbench.step(n), value);
      else if (action === "seek") await wb(page, (n) => window.korvelleWorkbench.seek(n), value);
      else await page.keyboard[action](value);
    }
  };
  await keysAt([["step", 100], ["down", "KeyW"], ["step", 100], ["up", "KeyW"], ["step", 100]]);
  const keypadBytes = asm(readFileSync(join(romSource, "keypad.asm"), "utf8")).bytes;
  check("keys pressed on the display are recorded with the count",
    (await page.textContent("#holds")) === "Keys recorded: 5@100-200");
  await wb(page, () => window.korvelleWorkbench.seek(250));
  check("and replayed: a seek shows korvelle-run's state with those holds", same(machineFields(await wb(page,
    () => window.korvelleWorkbench.state())), runner(keypadBytes, 250, 1, [{ keys: "5", from: 100, to: 200 }]).state));
  await keysAt([["seek", 150], ["down", "KeyX"], ["step", 50], ["up", "KeyX"], ["step", 30]]);
  check("keys pressed after going back replace the ones recorded after that point",
    (await page.textContent("#holds")) === "Keys recorded: 5@100-150 0@150-200", await page.textContent("#holds"));
  const command = (await page.textContent("#command")).split(" ");
  writeFileSync(join(scratch, "keys.ch8"), Buffer.from(keypadBytes));
  check("the page shows the korvelle-run command of the run so far, and it prints the page's state",
    command[0] === "korvelle-run" && execFileSync(join(tools, "korvelle-run"), [join(scratch, "keys.ch8"), ...command.slice(2)])
      .toString() === (await wb(page, () => window.korvelleWorkbench.runnerText())), command.join(" "));
  check("and the run follows the new keys", same(machineFields(await wb(page, () => window.korvelleWorkbench.state())),
    runner(keypadBytes, 230, 1, [{ keys: "5", from: 100, to: 150 }, { keys: "0", from: 150, to: 200 }]).state));
  // A tap on the on-screen keypad while paused holds its key for the next
  // instruction.
  await page.focus("#keypad button:nth-child(6)");
  await page.keyboard.press("Space");
  check("a tap on the on-screen keypad while paused holds its key for one instruction",
    (await page.textContent("#holds")).endsWith(" 5@230-231"), await page.textContent("#holds"));
  await wb(page, () => window.korvelleWorkbench.clearHolds());
  // F9 in the editor sets a breakpoint on the cursor's line.
  await page.focus(".cm-content");
  await page.keyboard.press("Control+Home");
  const firstCode = (await wb(page, () => window.korvelleWorkbench.source())).split("\n")
    .findIndex((t) => /^\s+[a-z]/i.test(t) && !/^\s*;/.test(t));
  for (let i = 0; i < firstCode; i++) await page.keyboard.press("ArrowDown");
  await page.keyboard.press("F9");
  check("F9 in the editor sets a breakpoint on the cursor's line",
    same(await wb(page, () => window.korvelleWorkbench.breakpoints()), [firstCode + 1]));
  // First in the dark scheme, then in the light one.
  await page.emulateMedia({ colorScheme: "dark" });
  await page.addScriptTag({ path: join(here, "node_modules/axe-core/axe.min.js") });
  const violations = await page.evaluate(async () => (await window.axe.run()).violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`));
  check("axe-core reports no serious or critical violation in the dark scheme", violations.length === 0, violations.join("\n  "));
  // The light scheme, when the system asks for it: a light ground and
  // editor, and axe-core clean there too.
  const colours = () => page.evaluate(() => ({
    ground: getComputedStyle(document.body).backgroundColor,
    editor: getComputedStyle(document.querySelector(".cm-editor")).backgroundColor,
  }));
  const dark = await colours();
  await page.emulateMedia({ colorScheme: "light" });
  const light = await colours();
  const lightness = (rgb) => rgb.match(/\d+/g).slice(0, 3).reduce((sum, v) => sum + Number(v), 0) / 3;
  check("the page follows the system's light scheme", lightness(dark.ground) < 64 && lightness(light.ground) > 192 &&
    lightness(light.editor) > 192, JSON.stringify({ dark, light }));
  const lightViolations = await page.evaluate(async () => (await window.axe.run()).violations
    .filter((v) => v.impact === "serious" || v.impact === "critical")
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`));
  check("axe-core reports no serious or critical violation in the light scheme", lightViolations.length === 0,
    lightViolations.join("\n  "));
  await context.close();
}

// 6. Figures: assembling pong, 1,000,000 instructions at fast, a seek into
//    them, and what the workbench adds to the site.
{
  const { page, context } = await openWorkbench();
  const pong = readFileSync(join(romSource, "pong.asm"), "utf8");
  const figures = await page.evaluate(async (text) => {
    const w = window.korvelleWorkbench;
    w.setSource(text);
    const times = [];
    for (let i = 0; i < 21; i++) {
      const start = performance.now();
      w.rom();
      times.push(performance.now() - start);
    }
    times.sort((a, b) => a - b);
    w.setSpeed("fast");
    w.reset();
    const start = performance.now();
    w.run(1000000);
    while (w.state().running) await new Promise((resolve) => requestAnimationFrame(resolve));
    const ran = performance.now() - start;
    const count = w.state().count;
    const seeks = [];
    for (const target of [999999, 1, 500000, 123457, 876543, 2, 999000]) {
      const at = performance.now();
      w.seek(target);
      seeks.push(performance.now() - at);
    }
    seeks.sort((a, b) => a - b);
    return { assemble: times[10], ran, count, seek: seeks[3], slowest: seeks[6] };
  }, pong);
  console.log(`  assembling rom-src/pong.asm: ${figures.assemble.toFixed(2)} ms (median of 21)`);
  console.log(`  1,000,000 instructions at fast: ${figures.ran.toFixed(0)} ms`);
  console.log(`  a seek into that run, every view redrawn: ${figures.seek.toFixed(2)} ms (median of 7), ` +
    `${figures.slowest.toFixed(2)} ms at the slowest`);
  check("the run at fast stopped at the count asked for", figures.count === 1000000);
  // A longer run, past the point where every other snapshot is let go:
  // seeks still land on korvelle-run's states.
  await page.evaluate(async () => {
    const w = window.korvelleWorkbench;
    w.setSpeed("fast");
    w.run(5000000);
    while (w.state().running) await new Promise((resolve) => requestAnimationFrame(resolve));
  });
  const pongBytes = asm(pong).bytes;
  for (const target of [4500001, 1234567, 4999999]) {
    const seen = await wb(page, (n) => (window.korvelleWorkbench.seek(n), window.korvelleWorkbench.state()), target);
    check(`after 5,000,000 instructions, seek(${target}) is korvelle-run's state`, seen.count === target &&
      same(machineFields(seen), runner(pongBytes, target, 1, []).state));
  }
  const added = ["workbench.html", "workbench.bundle.js", "korvelle-workbench.js", "korvelle-workbench.wasm",
    "examples/examples.json", ...games.map((g) => `examples/${g}`)];
  const bytes = added.reduce((sum, f) => sum + gzipSync(readFileSync(join(site, f)), { level: 9 }).length, 0);
  console.log(`  what the workbench adds to the site: ${bytes} bytes gzipped`);
  await context.close();
}

// 7. Play speed on the page's own clock: the test's clock drives the page's
//    time and frames (paused, it moves only when the test moves it), so the
//    pace is exact whatever the machine's load.
{
  const { page, context } = await openWorkbench(null, "", (p) => p.clock.install());
  await page.clock.pauseAt(Date.now() + 10000);
  await wb(page, () => {
    const w = window.korvelleWorkbench;
    w.setSource("loop:   add v0, 1\n        jp loop\n");
    w.setSpeed("play");
    w.run();
  });
  await page.clock.runFor(10000);
  const ten = (await wb(page, () => window.korvelleWorkbench.state())).count;
  // Within one frame (16 ms, 8 instructions) of 5,000, never above.
  check("ten seconds of the page's clock at Play are 5,000 instructions", ten >= 4992 && ten <= 5000, `${ten}`);
  // A tab in the background: a gap of 30 s between frames owes a tenth of a
  // second, not a rush of 15,000 instructions.
  await page.clock.fastForward(30000);
  await page.clock.runFor(100);
  const after = (await wb(page, () => window.korvelleWorkbench.state())).count;
  check("a gap of 30 s between frames is not caught up in a rush", after - ten <= 108, `${after - ten}`);
  await context.close();
}

// 8. Counts past 2^31, and every road through the snapshots.
{
  const { page, context } = await openWorkbench();
  const loop = "loop:   add v0, 1\n        jp loop\n";
  const loopBytes = asm(loop).bytes;
  await wb(page, (text) => {
    const w = window.korvelleWorkbench;
    w.setSource(text, "loop");
    w.step(3);
    w.hold("1", 2 ** 31);
  }, loop);
  let s = await wb(page, () => window.korvelleWorkbench.state());
  check("a hold from 2^31 on a run at 3 leaves it at 3, the run so far kept", s.count === 3 && s.furthest === 3 &&
    same(machineFields(s), runner(loopBytes, 3, 1, []).state), JSON.stringify({ count: s.count, furthest: s.furthest }));
  await wb(page, () => window.korvelleWorkbench.seek(1));
  check("and a seek back lands there", (await wb(page, () => window.korvelleWorkbench.state())).count === 1);
  const past = 2 ** 31 + 3;
  s = await wb(page, (n) => (window.korvelleWorkbench.step(n), window.korvelleWorkbench.state()), past - 1);
  check("step(2^31 + 2) runs them all: the count is exact past 2^31", s.count === past && s.furthest === past, `${s.count}`);
  const want = runner(loopBytes, past, 1, [{ keys: "1", from: 2 ** 31, to: -1 }]);
  check("and the state is korvelle-run's after 2^31 + 3", same(machineFields(s), want.state));
  const registers = await page.textContent("#registers");
  const command = await page.textContent("#command");
  check("the count shown, the timeline and the command line are exact past 2^31",
    registers.includes(`Count${past} of ${past}`) && (await page.getAttribute("#timeline", "max")) === String(past) &&
    (await page.inputValue("#timeline")) === String(past) &&
    command === `korvelle-run loop.ch8 --steps ${past} --seed 1 --hold 1@2147483648 --registers`, `${registers} / ${command}`);
  // A key pressed on the display after 2^31 instructions, held for 10.
  await page.focus("#display");
  await page.keyboard.down("KeyW");
  await wb(page, () => window.korvelleWorkbench.step(10));
  await page.keyboard.up("KeyW");
  const holds = await page.textContent("#holds");
  check("a key pressed after 2^31 instructions is recorded at its exact count",
    holds === `Keys recorded: 1@2147483648 5@${past}-${past + 10}`, holds);
  for (const target of [5, 2 ** 31 + 1, past + 7, 0]) {
    const seen = await wb(page, (n) => (window.korvelleWorkbench.seek(n), window.korvelleWorkbench.state()), target);
    check(`after it, seek(${target}) lands on ${target}`, seen.count === target && seen.furthest === past + 10,
      JSON.stringify({ count: seen.count, furthest: seen.furthest }));
  }
  await wb(page, (n) => window.korvelleWorkbench.seek(n), past + 5);
  s = await wb(page, () => (window.korvelleWorkbench.step(), window.korvelleWorkbench.state()));
  check("one step after a seek past 2^31 goes one on", s.count === past + 6 &&
    same(machineFields(s), runner(loopBytes, past + 6, 1, [{ keys: "1", from: 2 ** 31, to: -1 }, { keys: "5", from: past, to: past + 10 }]).state));
  // Beyond 2^53 the page refuses, with a message, and the run stays.
  const beyond = await wb(page, () => {
    try {
      window.korvelleWorkbench.step(2 ** 53);
      return "taken";
    } catch (error) {
      return error.message;
    }
  });
  s = await wb(page, () => window.korvelleWorkbench.state());
  check("a step that would pass 2^53 instructions is refused with a message, the run where it was",
    s.count === past + 6 && /would pass 9007199254740992/.test(beyond), beyond);
  await context.close();
}

// 9. The scripting interface takes what korvelle-run's options take, and
//    says what it takes when given anything else.
{
  const { page, context } = await openWorkbench();
  const results = await wb(page, () => {
    const w = window.korvelleWorkbench;
    w.setSource("loop:   add v0, 1\n        jp loop\n", "table");
    const cases = [
      ["setSource(42)", () => w.setSource(42), /setSource: the source is a text, not 42/],
      ["setSource({})", () => w.setSource({}), /is a text, not an object/],
      ["setSource(123n)", () => w.setSource(123n), /is a text, not 123n/],
      ["setSource(text, 'a/b')", () => w.setSource("cls\n", "a/b"), /name is a text of 1 to 80 characters/],
      ["hold(0xf, 1, 2)", () => w.hold(0xf, 1, 2), /keys are a text of hex digits .*not 15/],
      ["hold('G', 0)", () => w.hold("G", 0), /hex digits/],
      ["hold('5', -1)", () => w.hold("5", -1), /from is a whole number of instructions from 0 to 9007199254740992, not -1/],
      ["hold('5', 1.5)", () => w.hold("5", 1.5), /not 1\.5/],
      ["hold('5', 100, 100)", () => w.hold("5", 100, 100), /holds nothing/],
      ["hold('5', 0, 2 ** 53 + 2)", () => w.hold("5", 0, 2 ** 53 + 2), /to .* from 0 to 9007199254740992/],
      ["setSeed('0x10')", () => w.setSeed("0x10"), /seed is a whole number from 0 to 4294967295, not '0x10'/],
      ["setSeed('1e3')", () => w.setSeed("1e3"), /not '1e3'/],
      ["setSeed(4294967296)", () => w.setSeed(4294967296), /not 4294967296/],
      ["setSeed(1.5)", () => w.setSeed(1.5), /not 1\.5/],
      ["setSeed(16n)", () => w.setSeed(16n), /not 16n/],
      ["step(-1)", () => w.step(-1), /step: n is a whole number of instructions/],
      ["step('0x10')", () => w.step("0x10"), /not '0x10'/],
      ["step(NaN)", () => w.step(NaN), /not NaN/],
      ["step(2 ** 53 + 2)", () => w.step(2 ** 53 + 2), /from 0 to 9007199254740992/],
      ["seek(-5)", () => w.seek(-5), /seek: the count/],
      ["seek(undefined)", () => w.seek(), /not nothing/],
      ["run('soon')", () => w.run("soon"), /run: until/],
      ["setSpeed('slow')", () => w.setSpeed("slow"), /one of "play", "fast"/],
      ["setBreakpoint(0)", () => w.setBreakpoint(0), /line number from 1 to 3/],
      ["setBreakpoint('2')", () => w.setBreakpoint("2"), /line number/],
      ["openFile('x.asm')", () => w.openFile("x.asm"), /openFile takes a File/],
      ["reset(1)", () => w.reset(1), /takes no arguments/],
    ];
    const before = JSON.stringify(w.state()) + w.runnerCommand() + w.source();
    const out = cases.map(([what, f, message]) => {
      try {
        f();
        return { what, threw: false };
      } catch (error) {
        return { what, threw: error instanceof Error, text: String(error.message), fits: message.test(error.message) };
      }
    });
    return { out, unchanged: before === JSON.stringify(w.state()) + w.runnerCommand() + w.source() };
  });
  for (const r of results.out) check(`${r.what} throws an Error that says what it takes`, r.threw && r.fits, r.text);
  check("and none of them changed the run, the keys or the source", results.unchanged);
  // What korvelle-run takes is taken, exactly.
  const taken = await wb(page, () => {
    const w = window.korvelleWorkbench;
    w.hold("3", 5, 2 ** 32);
    w.setSeed("16");
    const seed = document.getElementById("seed").value;
    w.step("40");
    return { command: w.runnerCommand(), seed, count: w.state().count };
  });
  check("hold('3', 5, 2^32) is recorded as 3@5-4294967296; a seed and a count as decimal text are taken",
    taken.command === "korvelle-run table.ch8 --steps 40 --seed 16 --hold 3@5-4294967296 --registers" &&
    taken.seed === "16" && taken.count === 40, JSON.stringify(taken));
  // step(2^32 + 3) runs exactly that many: the loop adds 1 to V0 every
  // second instruction, so V0 ends at (2^31 + 2) mod 256.
  const far = await wb(page, () => {
    const w = window.korvelleWorkbench;
    w.setSource("loop:   add v0, 1\n        jp loop\n");
    w.step(2 ** 32 + 3);
    return w.state();
  });
  check("step(2^32 + 3) runs 2^32 + 3 instructions", far.count === 2 ** 32 + 3 && far.V[0] === 2, `${far.count} V0=${far.V[0]}`);
  await wb(page, () => window.korvelleWorkbench.setSource("loop:   add v0, 1\n        jp loop\n", "table"));
  // A value kept in the browser that does not fit (here in the one slot of
  // the page's earlier versions, which the page takes in as a file) is set
  // aside with a message, and the page starts with the file it had open.
  const keptBadly = [
    ["a seed of 1e20", JSON.stringify({ source: "cls\n", name: "kept", seed: 1e20, breakpoints: [] }), /not 100000000000000000000/],
    ["breakpoints that are not a list", JSON.stringify({ source: "cls\n", breakpoints: 5 }), /breakpoints are not a list/],
    ["a source that is no text", JSON.stringify({ source: 5 }), /source is not a text/],
    ["no JSON", "{source: 'cls'", /not JSON/],
  ];
  for (const [what, value, reason] of keptBadly) {
    await wb(page, (v) => localStorage.setItem("korvelle-workbench", v), value);
    await page.reload();
    await page.waitForSelector("body[data-ready]");
    const said = await page.textContent("#status");
    check(`a kept value with ${what} is set aside with a message, and the page starts with its file`,
      /did not fit and was set aside/.test(said) && reason.test(said) && (await page.inputValue("#seed")) === "16" &&
      (await wb(page, () => window.korvelleWorkbench.runnerCommand())).startsWith("korvelle-run table.ch8"), said);
  }
  await context.close();
}

// 10. Share links: a broken one says why in words; one that unpacks past
//     1 MiB is stopped there; either way the page starts and works.
{
  const base64url = (bytes) => Buffer.from(bytes).toString("base64").replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  const good = base64url(deflateRawSync(Buffer.from("; shared\nloop:   jp loop\n".repeat(40))));
  const links = [
    ["garbage", "#src=%%%not*a*link", /holds '%' at place 1/],
    ["truncated", `#src=${good.slice(0, Math.floor(good.length / 2))}`, /breaks off|cut short/],
    ["not deflate", `#src=${base64url(Buffer.from("plain words, not packed at all"))}`, /no deflate data|breaks off/],
    ["invalid UTF-8", `#src=${base64url(deflateRawSync(Buffer.from([0x4c, 0x44, 0xff, 0xfe, 0x0a])))}`, /not valid UTF-8/],
    ["empty", "#src=", /#src= part is empty/],
    ["10 MB of text", `#src=${base64url(deflateRawSync(Buffer.from("CLS\n".repeat(2.5 * 2 ** 20)), { level: 9 }))}`, /more than 1024 KiB/],
  ];
  for (const [what, fragment, reason] of links) {
    const { page, context } = await openWorkbench(null, fragment);
    const said = await page.textContent("#status");
    check(`a share link (${what}) that cannot be read says so in words, and why`,
      /The share link could not be read/.test(said) && reason.test(said), said);
    const works = await wb(page, () => {
      const w = window.korvelleWorkbench;
      w.setSource("        ld v0, 7\nloop:   jp loop\n");
      w.step(2);
      return w.state().V[0] === 7 && location.hash === "";
    });
    check(`and the page (${what}) starts and works, the link gone from the address bar`, works);
    await context.close();
  }
}

// 11. A change of keys far back in a long run is worked out again in
//     slices, with the progress shown, and can be cancelled.
{
  const { page, context } = await openWorkbench();
  const loop = "loop:   add v0, 1\n        sknp v5\n        add v1, 1\n        jp loop\n";
  const loopBytes = asm(loop).bytes;
  const long = 400000000;
  await wb(page, ({ text, long }) => {
    const w = window.korvelleWorkbench;
    w.setSource(text);
    w.step(long);
    w.hold("0", 10, 1000);
  }, { text: loop, long });
  const progress = new Set();
  let s = await wb(page, () => window.korvelleWorkbench.state());
  check("a hold far back in a run of 4e8 instructions starts a replay in the background", s.replaying && s.count < long,
    JSON.stringify({ replaying: s.replaying, count: s.count }));
  while (s.replaying) {
    progress.add((await page.textContent("#status")).match(/(\d+)%/)?.[1]);
    s = await wb(page, () => window.korvelleWorkbench.state());
  }
  check("the page answers while it runs, its progress shown as it goes", progress.size >= 3, [...progress].join(" "));
  check("and it ends where the run stood, with the new keys",
    s.count === long && same(machineFields(s), runner(loopBytes, long, 1, [{ keys: "0", from: 10, to: 1000 }]).state));
  await wb(page, () => window.korvelleWorkbench.hold("0", 2000, 3000));
  check("a second change starts another", (await wb(page, () => window.korvelleWorkbench.state())).replaying);
  await page.click("#cancel");
  s = await wb(page, () => window.korvelleWorkbench.state());
  const said = await page.textContent("#status");
  check("Cancel stops it where it stands, and says so", !s.replaying && s.count < long && s.furthest === s.count &&
    said.includes(`worked out up to instruction ${s.count} of ${long}`), said);
  check("the run up to there is the one with the keys",
    same(machineFields(s), runner(loopBytes, s.count, 1, [{ keys: "0", from: 10, to: 1000 }, { keys: "0", from: 2000, to: 3000 }]).state));
  await context.close();
}

// 12. A breakpoint stops Run at Play and at Fast, and Step to frame, before
//     its instruction, however it was set (gutter, F9, the interface) and
//     after a reload; the status says where. Step, Step back and a click on
//     the timeline pause a run first.
{
  const { page, context } = await openWorkbench();
  const pong = readFileSync(join(romSource, "pong.asm"), "utf8");
  await page.selectOption("#example", "pong.asm");
  await page.waitForFunction((text) => window.korvelleWorkbench.source() === text, pong);
  const listed = listing(pong);
  const sourceLines = pong.split("\n");
  // A DRW of the frame loop: first run after the game has started, the
  // latest such.
  const { lines: drawLines, firstRun } = pongDraws(pong);
  const line = drawLines[drawLines.length - 1];
  const address = parseInt(listed[line - 1].slice(0, 3), 16);
  const hex3 = address.toString(16).toUpperCase().padStart(3, "0");
  // The editor scrolled to the line, then a click in the gutter beside it.
  await wb(page, (l) => window.korvelleWorkbench.seek(0), line);
  await page.click(".cm-content");
  await page.keyboard.press("Control+Home");
  for (let i = 1; i < line; i++) await page.keyboard.press("ArrowDown");
  const number = await page.locator(".cm-lineNumbers .cm-gutterElement", { hasText: new RegExp(`^${line}$`) }).boundingBox();
  const gutter = await page.locator(".cm-breakpoint-gutter").boundingBox();
  await page.mouse.click(gutter.x + gutter.width / 2, number.y + number.height / 2);
  check("a click in Pong's gutter sets a breakpoint on a DRW line of its frame loop",
    same(await wb(page, () => window.korvelleWorkbench.breakpoints()), [line]));
  await page.waitForFunction((l) => keptFiles().some((f) => f.breakpoints.includes(l)), line);
  await page.reload();
  await page.waitForSelector("body[data-ready]");
  check("it survives a reload", same(await wb(page, () => window.korvelleWorkbench.breakpoints()), [line]));
  // The count at which PC first reaches the address, from korvelle-run's
  // trace: one line an instruction, its address first.
  await wb(page, (h) => window.korvelleWorkbench.hold(h.keys, h.from, h.to), pongStart);
  const firstHit = firstRun(line);
  for (const speed of ["play", "fast"]) {
    await wb(page, (sp) => {
      const w = window.korvelleWorkbench;
      w.reset();
      w.setSpeed(sp);
    }, speed);
    await page.click("#run");
    await untilPaused(page);
    const s = await wb(page, () => window.korvelleWorkbench.state());
    const said = await page.textContent("#status");
    check(`after the reload, Run at ${speed} stops before the breakpoint's instruction, the first time it comes`,
      s.PC === address && s.count === firstHit && (await page.textContent("#run")) === "Run",
      JSON.stringify({ PC: s.PC.toString(16), count: s.count, firstHit }));
    check(`and the status says where (${speed})`, said.includes(`Breakpoint at 0x${hex3}, line ${line}, instruction ${firstHit}`), said);
  }
  await wb(page, () => window.korvelleWorkbench.reset());
  await page.click("#frame");
  let s = await wb(page, () => window.korvelleWorkbench.state());
  const frames = [];
  // Step to frame, again and again: none goes past the breakpoint.
  for (let i = 0; i < 1000 && s.count < firstHit && s.PC !== address; i++) {
    await page.click("#frame");
    s = await wb(page, () => window.korvelleWorkbench.state());
    frames.push(s.count);
  }
  check("Step to frame stops at the breakpoint too, never past it", s.PC === address && s.count === firstHit,
    JSON.stringify({ firstHit, frames: frames.slice(-5) }));
  // F9 on the line sets it; the interface likewise.
  await wb(page, () => {
    for (const l of window.korvelleWorkbench.breakpoints()) window.korvelleWorkbench.clearBreakpoint(l);
  });
  await page.click(".cm-content");
  await page.keyboard.press("Control+Home");
  for (let i = 1; i < line; i++) await page.keyboard.press("ArrowDown");
  await page.keyboard.press("F9");
  check("F9 on the line sets the breakpoint", same(await wb(page, () => window.korvelleWorkbench.breakpoints()), [line]));
  for (const how of ["F9", "setBreakpoint()"]) {
    if (how === "setBreakpoint()") {
      await wb(page, (l) => {
        window.korvelleWorkbench.clearBreakpoint(l);
        window.korvelleWorkbench.setBreakpoint(l);
      }, line);
    }
    await wb(page, () => {
      const w = window.korvelleWorkbench;
      w.reset();
      w.setSpeed("fast");
      w.run();
    });
    await untilPaused(page);
    s = await wb(page, () => window.korvelleWorkbench.state());
    check(`set by ${how}, it stops Run at Fast the same way`, s.PC === address && s.count === firstHit, `${s.count}`);
  }
  // Step, Step back and the timeline while running: each pauses first.
  await wb(page, () => {
    const w = window.korvelleWorkbench;
    for (const l of w.breakpoints()) w.clearBreakpoint(l);
    w.reset();
    w.setSpeed("play");
    w.step(600);
    w.run();
  });
  await page.waitForFunction(() => window.korvelleWorkbench.state().count > 700);
  // The count at the moment the control hears the click (or the timeline
  // its input), read before the page's own handler runs.
  await page.evaluate(() => {
    for (const type of ["click", "input"]) {
      window.addEventListener(type, () => (window.countAtEvent ??= window.korvelleWorkbench.state().count), true);
    }
  });
  for (const [what, act] of [["Step back", () => page.click("#back")], ["Step", () => page.click("#step")],
    ["a timeline click", () => page.locator("#timeline").click({ position: { x: 5, y: 5 } })]]) {
    await wb(page, () => window.korvelleWorkbench.run());
    await page.waitForFunction(() => window.korvelleWorkbench.state().running);
    await page.evaluate(() => (window.countAtEvent = undefined));
    await act();
    const at = await page.evaluate(() => window.countAtEvent);
    const after = await wb(page, () => window.korvelleWorkbench.state());
    // Two frames later, when a run still going would have moved on.
    const later = await page.evaluate(() => new Promise((resolve) =>
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(window.korvelleWorkbench.state())))));
    const said = await page.textContent("#status");
    const fits = what === "Step back" ? after.count === at - 1 : what === "Step" ? after.count === at + 1 : after.count < at / 2;
    check(`${what} while running pauses the run, then acts`, !after.running && later.count === after.count && fits &&
      said.startsWith(`Paused at instruction ${after.count}, PC 0x`), JSON.stringify({ at, after: after.count, said }));
  }
  // A click in the gutter on a line before the first instruction (a
  // constant's, as the top of Pong has many) puts the breakpoint on the
  // ROM's first instruction: Run from Reset stops there, before anything
  // ran, at Play and at Fast; Run again goes on.
  await wb(page, () => {
    const w = window.korvelleWorkbench;
    w.pause();
    w.setSource("FIVE    = 5\nstart:  ld v0, FIVE\nloop:   add v0, 1\n        jp loop\n");
  });
  const clickLine = async (l) => {
    const n = await page.locator(".cm-lineNumbers .cm-gutterElement", { hasText: new RegExp(`^${l}$`) }).boundingBox();
    const g = await page.locator(".cm-breakpoint-gutter").boundingBox();
    await page.mouse.click(g.x + g.width / 2, n.y + n.height / 2);
  };
  await clickLine(1);
  check("a gutter click on a constant's line sets the breakpoint on the first instruction's",
    same(await wb(page, () => window.korvelleWorkbench.breakpoints()), [2]));
  for (const speed of ["play", "fast"]) {
    await wb(page, (sp) => {
      const w = window.korvelleWorkbench;
      w.reset();
      w.setSpeed(sp);
      w.run();
    }, speed);
    await untilPaused(page);
    const first = await wb(page, () => window.korvelleWorkbench.state());
    const said = await page.textContent("#status");
    check(`Run at ${speed} from Reset stops at a breakpoint on the first instruction, before it runs`,
      first.count === 0 && first.PC === 0x200 && said.startsWith("Breakpoint at 0x200, line 2, instruction 0"),
      JSON.stringify({ count: first.count, said }));
  }
  await wb(page, () => window.korvelleWorkbench.run(50));
  await untilPaused(page);
  check("and Run goes on from it", (await wb(page, () => window.korvelleWorkbench.state())).count === 50);
  // One reading per redraw: every view shows PC where the registers do.
  await wb(page, () => window.korvelleWorkbench.run());
  await page.waitForFunction(() => window.korvelleWorkbench.state().count > 1000);
  const views = await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve({
    registers: document.getElementById("registers").textContent,
    around: document.querySelector("#disassembly .pc")?.textContent ?? "",
    memory: [...document.querySelectorAll("#memory .pc")].map((e) => e.parentElement.textContent.slice(0, 3)),
  }))));
  const pcShown = views.registers.match(/PC([0-9A-F]{4})/)?.[1];
  check("while running, Around PC marks the PC the registers show", pcShown !== undefined &&
    views.around.slice(2, 5) === pcShown.slice(1), JSON.stringify(views));
  await wb(page, () => window.korvelleWorkbench.pause());
  const paused = await page.textContent("#status");
  check("after Pause the status says where the machine stands", /^Paused at instruction \d+, PC 0x[0-9A-F]{3}/.test(paused), paused);
  await context.close();
}

// 13. Files that are never lost: named files kept in the browser, a list to
//     open, rename, duplicate and delete; examples and share links open as
//     new files; a second tab's change is offered, never overwritten; a
//     failed save says so and keeps the work.
{
  const { page, context } = await openWorkbench();
  const w = (body, arg) => wb(page, body, arg);
  const typeAtEnd = async (p, text) => {
    await p.click(".cm-content");
    await p.keyboard.press("Control+End");
    await p.keyboard.type(text);
  };
  const savedWith = (p, text) => p.waitForFunction((t) => keptSources().some((s) => s.includes(t)), text);
  check("a first start keeps the bundled Pong as a file named pong", same(await w(() => window.korvelleWorkbench.files()), ["pong"]));
  await typeAtEnd(page, "; my change\n");
  await savedWith(page, "; my change");
  await page.selectOption("#example", "pong.asm");
  await page.waitForFunction(() => window.korvelleWorkbench.files().length === 2);
  check("an Example opens as a new file beside the work, which stays",
    same(await w(() => window.korvelleWorkbench.files()), ["pong", "pong (2)"]) &&
    !(await w(() => window.korvelleWorkbench.source())).includes("; my change") &&
    (await page.inputValue("#file-name")) === "pong (2)");
  await page.selectOption("#files", { label: "pong" });
  check("the list opens a kept file", (await w(() => window.korvelleWorkbench.source())).endsWith("; my change\n"));
  await page.fill("#file-name", "my game");
  await page.press("#file-name", "Enter");
  check("Name renames the file open", same(await w(() => window.korvelleWorkbench.files()), ["my game", "pong (2)"]));
  const [rom] = await Promise.all([page.waitForEvent("download"), page.click("#download-rom")]);
  const [png] = await Promise.all([page.waitForEvent("download"), page.click("#png")]);
  const link = await w(() => window.korvelleWorkbench.shareLink());
  check("its name is the downloads', the command line's and the share link's",
    rom.suggestedFilename() === "my game.ch8" && png.suggestedFilename() === "my game.png" &&
    (await page.textContent("#command")).startsWith("korvelle-run 'my game.ch8' --steps") && link.endsWith("&name=my%20game"),
    `${rom.suggestedFilename()} ${link.slice(-20)}`);
  await page.fill("#file-name", "pong (2)");
  await page.press("#file-name", "Enter");
  check("a rename to a name kept already is refused with a message",
    same(await w(() => window.korvelleWorkbench.files()), ["my game", "pong (2)"]) &&
    /Not renamed: a file named pong \(2\) is kept already/.test(await page.textContent("#status")));
  await page.click("#duplicate");
  check("Duplicate keeps a copy and opens it", same(await w(() => window.korvelleWorkbench.files()), ["my game", "my game copy", "pong (2)"]) &&
    (await page.inputValue("#file-name")) === "my game copy");
  page.once("dialog", (dialog) => dialog.accept());
  await page.click("#delete");
  check("Delete, once asked, removes it", same(await w(() => window.korvelleWorkbench.files()), ["my game", "pong (2)"]));
  // A share link opens as a new file, in another tab of the same browser.
  const shared = await openWorkbench(context, new URL(link).hash);
  check("a share link opens as a new file of its name; the files kept stay",
    same(await wb(shared.page, () => window.korvelleWorkbench.files()), ["my game", "my game (2)", "pong (2)"]) &&
    (await shared.page.inputValue("#file-name")) === "my game (2)");
  await shared.page.close();
  // Two tabs on one file: a change in one is offered in the other.
  await page.selectOption("#files", { label: "my game" });
  const second = await openWorkbench(context);
  check("a new tab opens the file opened last", (await second.page.inputValue("#file-name")) === "my game");
  await typeAtEnd(second.page, "; from the second tab\n");
  await page.waitForSelector("#offer:not([hidden])");
  check("a change saved in another tab is seen and offered, the text here untouched",
    /Another tab changed my game/.test(await page.textContent("#offer")) &&
    !(await w(() => window.korvelleWorkbench.source())).includes("; from the second tab"));
  await page.click("#load-theirs");
  check("Load that version loads it", (await w(() => window.korvelleWorkbench.source())).includes("; from the second tab"));
  // Both type: neither overwrites the other in silence.
  await typeAtEnd(page, "; first tab\n");
  await savedWith(page, "; first tab");
  await typeAtEnd(second.page, "; second tab, not seen the first\n");
  await second.page.waitForFunction(() => /Another tab saved a different version/.test(document.getElementById("offer").textContent));
  check("the second tab's edit does not overwrite the first tab's saved version",
    (await w(() => keptSources())).some((s) => s.includes("; first tab") && !s.includes("; second tab")));
  await second.page.click("#keep-mine");
  const names = await wb(second.page, () => window.korvelleWorkbench.files());
  check("Keep this one as a new file keeps both", same(names, ["my game", "my game (2)", "my game (3)", "pong (2)"]) &&
    (await w(() => keptSources())).some((s) => s.includes("; second tab")), JSON.stringify(names));
  // Both type again, and the second tab opens another file without an
  // answer: its version is kept as a new file, the first's stays.
  await second.page.selectOption("#files", { label: "my game" });
  await typeAtEnd(page, "; first again\n");
  await savedWith(page, "; first again");
  await typeAtEnd(second.page, "; second again\n");
  await second.page.waitForFunction(() => /Another tab saved a different version/.test(document.getElementById("offer").textContent));
  await second.page.selectOption("#files", { label: "pong (2)" });
  const kept = await w(() => keptFiles());
  check("a tab that leaves a file another tab saved meanwhile keeps its own version as a new file",
    kept.some((f) => f.name === "my game" && f.source.includes("; first again") && !f.source.includes("; second again")) &&
    kept.some((f) => f.name === "my game (4)" && f.source.includes("; second again")), JSON.stringify(kept.map((f) => f.name)));
  await second.page.close();
  // A full storage: the save fails with a message, the work stays; once
  // there is room again, it is saved.
  await w(() => {
    window.filler = [];
    let chunk = "x".repeat(1 << 20);
    for (let i = 0; chunk.length >= 1024; i++) {
      try {
        localStorage.setItem(`filler-${i}`, chunk);
        window.filler.push(`filler-${i}`);
      } catch {
        chunk = chunk.slice(0, chunk.length >> 1);
      }
    }
  });
  const big = "; " + "a long line of notes ".repeat(1000) + "\n";
  await w((text) => window.korvelleWorkbench.setSource(window.korvelleWorkbench.source() + text), big);
  await page.waitForFunction(() => /could not be saved in the browser/.test(document.getElementById("status").textContent));
  const said = await page.textContent("#status");
  check("a save at a full storage says so in words, and the work stays in the page",
    /could not be saved in the browser: the browser's storage for this site is full/.test(said) &&
    (await w(() => window.korvelleWorkbench.source())).endsWith(big), said);
  await w(() => window.filler.forEach((key) => localStorage.removeItem(key)));
  await typeAtEnd(page, "; room again\n");
  await page.waitForFunction(() => /saved in the browser again/.test(document.getElementById("status").textContent));
  check("with room again, the next change saves it all", (await w(() => keptSources())).some((s) => s.includes(big) && s.includes("; room again")));
  await context.close();
}

// 14. Every road through the timeline's snapshots, counts past 2^31 too:
//    a hold far ahead, holds in the past (a replay), seeks back to the
//    first snapshot and forth, steps, a key pressed on the display past
//    2^31, and counts the machine refuses.
{
  const { page, context } = await openWorkbench();
  // Instruction i reads the highest key held into V1 (i % 3 = 0), adds 1 to
  // V0 (i % 3 = 1) or jumps back (i % 3 = 2).
  const loop = "loop:\n LD V1, K\n ADD V0, 1\n JP loop\n";
  const loopBytes = asm(loop).bytes;
  const w = (body, arg) => wb(page, body, arg);
  const seen = () => w(() => window.korvelleWorkbench.state());
  // The loop's state after n instructions, with key held from `from` on
  // (and nothing before): the model checks counts past korvelle-run's reach
  // in a test's time.
  const model = (n, key, from) => {
    const lastRead = 3 * Math.floor((n - 1) / 3);
    return { count: n, V0: Math.floor((n + 1) / 3) % 256, PC: 0x200 + 2 * (n % 3), V1: lastRead >= from ? key : 0 };
  };
  const brief = (s) => ({ count: s.count, V0: s.V[0], PC: s.PC, V1: s.V[1] });
  await w((text) => (window.korvelleWorkbench.setSource(text), window.korvelleWorkbench.step(3)), loop);
  await w(() => window.korvelleWorkbench.hold("1", 2 ** 31));
  check("a hold far ahead (at 2^31) leaves the machine where it stood", same(brief(await seen()), model(3, 0, 0)),
    JSON.stringify(brief(await seen())));
  await w(() => window.korvelleWorkbench.hold("2", 0, 1));
  const replayed = await seen();
  check("a hold in the past is replayed up to the count the machine stood at", replayed.count === 3 &&
    same(machineFields(replayed), runner(loopBytes, 3, 1, [{ keys: "2", from: 0, to: 1 }]).state), JSON.stringify(brief(replayed)));
  await w(() => window.korvelleWorkbench.seek(0));
  check("a seek to 0 finds the first snapshot", (await seen()).count === 0);
  await w(() => window.korvelleWorkbench.step(1));
  check("and a step from there runs the first instruction with its key", same(brief(await seen()), { count: 1, V0: 0, PC: 0x202, V1: 2 }));
  // Past 2^31 (a few seconds at fast).
  const far = 2 ** 31 + 7;
  await w((n) => window.korvelleWorkbench.step(n), far - 1);
  const there = await seen();
  check("a step past 2^31 counts exactly", same(brief(there), model(far, 1, 2 ** 31)), JSON.stringify(brief(there)));
  check("and the command line says so", (await w(() => window.korvelleWorkbench.runnerCommand())).includes(`--steps ${far} `));
  await w(() => window.korvelleWorkbench.hold("3", 2 ** 31 + 2));
  check("a hold in the past of a run past 2^31 is replayed there", same(brief(await seen()), model(far, 3, 2 ** 31 + 2)),
    JSON.stringify(brief(await seen())));
  for (const target of [5, 2 ** 31 + 3, 2 ** 31 - 1, far]) {
    await w((n) => window.korvelleWorkbench.seek(n), target);
    const s = await seen();
    const lastRead = 3 * Math.floor((target - 1) / 3);
    const key = lastRead >= 2 ** 31 + 2 ? 3 : lastRead >= 2 ** 31 ? 1 : 2;
    check(`seek(${target}) in a run past 2^31`, same(brief(s), { ...model(target, 0, 0), V1: key }), JSON.stringify(brief(s)));
  }
  await page.focus("#display");
  await page.keyboard.down("KeyW");
  await w(() => window.korvelleWorkbench.step(3));
  await page.keyboard.up("KeyW");
  check("a key pressed on the display past 2^31 is recorded at its count",
    (await page.textContent("#holds")).includes(`5@${far}-${far + 3}`), await page.textContent("#holds"));
  const afterKey = await seen();
  check("and read by the program", afterKey.count === far + 3 && afterKey.V[1] === 5, JSON.stringify(brief(afterKey)));
  for (const target of [far + 1, 100, far + 3]) {
    await w((n) => window.korvelleWorkbench.seek(n), target);
    check(`later seeks land where asked: ${target}`, (await seen()).count === target);
  }
  const refused = await w(() => ["1.5", "-1", String(2 ** 53 + 2)].map((n) => {
    try {
      window.korvelleWorkbench.step(Number(n));
      return "taken";
    } catch (error) {
      return error instanceof Error ? "refused" : "thrown";
    }
  }));
  check("step refuses a count that is not a whole number of 0..2^53 with an Error",
    same(refused, ["refused", "refused", "refused"]) && (await seen()).count === far + 3, JSON.stringify(refused));
  await context.close();
}

// 15. The machine module's boundary, on an instance of its own: counts cross
//    as numbers and every one that is not a whole number of 0..2^53 is
//    refused; a replay can be done in slices.
{
  const { page, context } = await openWorkbench();
  const loopBytes = asm("loop:\n LD V1, K\n ADD V0, 1\n JP loop\n").bytes;
  const result = await wb(page, async (rom) => {
    const m = await createWorkbenchModule();
    const c = (name, args) => m.ccall(name, "number", args.map(() => "number"), args);
    const at = m._malloc(rom.length);
    m.HEAPU8.set(rom, at);
    c("wbLoad", [at, rom.length]);
    const bad = [NaN, Infinity, -1, 1.5, 2 ** 53 + 2, -0.5];
    const out = {
      run: bad.map((n) => c("wbRun", [n, 0])),
      seek: bad.map((n) => c("wbSeek", [n])),
      hold: [c("wbAddHold", [16, 0, -1]), c("wbAddHold", [-1, 0, -1]), c("wbAddHold", [1, 5, 5]), c("wbAddHold", [1, 1.5, -1]),
        c("wbAddHold", [1, 0, 2 ** 53 + 2]), c("wbReleaseHold", [1, -1]), c("wbForgetHoldsFrom", [NaN])],
      seed: [c("wbSetSeed", [-1]), c("wbSetSeed", [2 ** 32]), c("wbSetSeed", [0.5]), c("wbSetSeed", [4294967295])],
      holdsAfterRefusals: m.ccall("wbHolds", "string", [], []),
      countAfterRefusals: c("wbCount", []),
    };
    c("wbRun", [30000, 0]);
    // A hold in the past: the machine goes back to a snapshot and says
    // where it stood; slices of 1000 bring it back.
    out.back = c("wbAddHold", [7, 2, -1]);
    out.wentTo = c("wbCount", []);
    out.slices = [];
    for (let i = 0; i < 100 && c("wbCount", []) < out.back; i++) out.slices.push(c("wbSeekSlice", [out.back, 1000]));
    out.v1 = m.HEAPU16[c("wbRegisters", []) / 2 + 1];
    out.furthest = c("wbFurthest", []);
    return out;
  }, loopBytes);
  check("wbRun refuses counts that are not whole numbers of 0..2^53 (-1) and runs nothing",
    result.run.every((r) => r === -1) && result.countAfterRefusals === 0, JSON.stringify(result.run));
  check("wbSeek refuses them too (0)", result.seek.every((r) => r === 0), JSON.stringify(result.seek));
  check("the hold functions refuse keys past 0..15, empty holds and bad counts (-1), keeping no hold",
    result.hold.every((r) => r === -1) && result.holdsAfterRefusals === "[]", JSON.stringify(result));
  check("wbSetSeed takes 0..4294967295 only", same(result.seed, [0, 0, 0, 1]), JSON.stringify(result.seed));
  check("a hold in the past puts the machine back at a snapshot (here the first) and returns the count it stood at",
    result.back === 30000 && result.wentTo === 0, JSON.stringify(result));
  check("wbSeekSlice replays at most the slice asked for, and reaches the count with the new hold in force",
    same(result.slices, Array.from({ length: 30 }, (_, i) => 1000 * (i + 1))) && result.v1 === 7 && result.furthest === 30000,
    JSON.stringify(result.slices));
  await context.close();
}

// 16. Run back, on the module: to the latest breakpoint hit, frame, and
//    change of a register, I, DT or a memory byte before the current count,
//    each in slices too, against the moments found by stepping forward one
//    instruction at a time in a second instance from the start.
{
  const { page, context } = await openWorkbench();
  // Bricks writes memory as it plays (the bricks, the balls, the score's digits).
  const bricksBytes = asm(readFileSync(join(romSource, "bricks.asm"), "utf8")).bytes;
  const result = await wb(page, async (rom) => {
    const open = async () => {
      const m = await createWorkbenchModule();
      const c = (name, args) => m.ccall(name, "number", args.map(() => "number"), args);
      const at = m._malloc(rom.length);
      m.HEAPU8.set(rom, at);
      c("wbSetSeed", [5]);
      c("wbLoad", [at, rom.length]);
      for (const [key, from, to] of [[7, 500, 900], [9, 1500, 2600], [4, 3000, 3400], [7, 9000, 9500]]) c("wbAddHold", [key, from, to]);
      const registers = () => m.HEAPU16.slice(c("wbRegisters", []) / 2, c("wbRegisters", []) / 2 + 20);
      const memory = () => m.HEAPU8.slice(c("wbMemory", []), c("wbMemory", []) + 4096);
      return { c, registers, memory };
    };
    const end = 20000;
    // Forward, one instruction at a time: the state before each.
    const forward = await open();
    const states = [];
    let lastMemory = forward.memory();
    const memoryChanges = new Map();
    for (let m = 0; m <= end; m++) {
      const r = forward.registers();
      const pc = r[17];
      const mem = forward.memory();
      const word = (mem[pc] << 8) | mem[pc + 1];
      states.push({ r: Array.from(r), draws: word >> 12 === 0xd || (word & 0xf0ff) === 0x00e0 });
      for (let a = 0; a < 4096; a++) if (mem[a] !== lastMemory[a]) memoryChanges.set(a, [...(memoryChanges.get(a) ?? []), m]);
      lastMemory = mem;
      if (m < end) forward.c("wbRun", [1, 0]);
    }
    const breakpointAt = states[12345].r[17];
    const latest = (test, before = end) => {
      for (let m = before - 1; m >= 0; m--) if (test(m)) return m;
      return null;
    };
    const changedAt = (index) => (m) => m > 0 && states[m].r[index] !== states[m - 1].r[index];
    // The byte whose last change came latest, and a font byte, never written.
    const address = [...memoryChanges.entries()].sort((a, b) => b[1].at(-1) - a[1].at(-1))[0]?.[0] ?? -1;
    const cases = [
      ["breakpoint", 0, 0, (m) => states[m].r[17] === breakpointAt],
      ["frame", 1, 0, (m) => m > 0 && states[m - 1].draws],
      ["VF", 2, 15, changedAt(15)],
      ["V3", 2, 3, changedAt(3)],
      ["I", 2, 16, changedAt(16)],
      ["DT", 2, 17, changedAt(19)],  // wbRegisters: V0..VF, I, PC, SP, DT
      ["a memory byte", 3, address, (m) => memoryChanges.get(address)?.includes(m) ?? false],
      ["a byte never written", 3, 0x10, () => false],
    ];
    const back = await open();
    back.c("wbSetBreakpoint", [breakpointAt, 1]);
    back.c("wbRun", [end, 0]);
    const out = [];
    for (const [name, kind, which, test] of cases) {
      const expected = latest(test);
      // In slices of 3000 instructions, going on from where each stopped.
      let found = -3;
      let slices = 0;
      for (let before = end; found === -3; before = back.c("wbRunBackReached", []), slices++) {
        found = back.c("wbRunBack", [kind, which, before, 3000]);
      }
      const stood = back.c("wbCount", []);
      const same = found >= 0 && JSON.stringify(Array.from(back.registers())) === JSON.stringify(states[found].r);
      // Once more from there: the one before.
      const again = found >= 0 ? back.c("wbRunBack", [kind, which, found, 2 ** 53]) : null;
      const expectedAgain = found >= 0 ? latest(test, found) : null;
      out.push({ name, expected, found, stood, same, slices, again, expectedAgain });
      back.c("wbSeek", [end]);
    }
    return { out, address, refused: [back.c("wbRunBack", [4, 0, 5, 10]), back.c("wbRunBack", [2, 18, 5, 10]),
      back.c("wbRunBack", [3, 4096, 5, 10]), back.c("wbRunBack", [1, 0, end + 1, 10]), back.c("wbRunBack", [1, 0, 1.5, 10])],
      countAfter: back.c("wbCount", []) };
  }, bricksBytes);
  check("the game wrote memory in the run, for the memory byte's case", result.address >= 0);
  for (const r of result.out) {
    const wanted = r.expected === null ? -2 : r.expected;
    check(`run back in Bricks to the latest ${r.name} before 20000 finds it (${r.expected})`, r.found === wanted &&
      (r.found < 0 ? r.stood === 20000 : r.stood === r.found && r.same), JSON.stringify(r));
    if (r.found >= 0) {
      check(`and again, the one before it (${r.expectedAgain})`, r.again === (r.expectedAgain ?? -2), JSON.stringify(r));
    }
  }
  check("some run back took several slices", result.out.some((r) => r.slices > 1), JSON.stringify(result.out.map((r) => r.slices)));
  check("run back refuses unknown kinds, registers and addresses, and counts past the machine's",
    result.refused.every((r) => r === -1) && result.countAfter === 20000, JSON.stringify(result));
  await context.close();
}

// korvelle-run's trace of a run: [{ address, word }] of each instruction,
// counted from 0.
function traceOf(romBytes, steps, seed, holds) {
  const rom = join(scratch, "trace.ch8");
  writeFileSync(rom, Buffer.from(romBytes));
  const args = [rom, "--steps", String(steps), "--seed", String(seed), "--trace"];
  for (const h of holds) args.push("--hold", `${h.keys}@${h.from}${h.to >= 0 ? `-${h.to}` : ""}`);
  return execFileSync(join(tools, "korvelle-run"), args, { maxBuffer: 1 << 28 }).toString().split("\n")
    .map((line) => line.match(/^([0-9A-F]{4})  ([0-9A-F]{4})  /)).filter(Boolean)
    .map(([, address, word]) => ({ address: parseInt(address, 16), word }));
}

// 17. Aids while writing: the list of labels and constants from the
//     assembly's symbols and its three ways to go (the definition, the
//     address in memory and the disassembly, a breakpoint); the hover on a
//     mnemonic; completion; the sprite editor writing bytes back; axe-core
//     in light and dark.
{
  const { page, context } = await openWorkbench();
  const w = (body, arg) => wb(page, body, arg);
  const pong = readFileSync(join(romSource, "pong.asm"), "utf8");
  await w((text) => window.korvelleWorkbench.setSource(text, "pong"), pong);
  const symbols = await w(() => window.korvelleWorkbench.symbols());
  const lines = pong.split("\n");
  const defines = (s) => new RegExp(`^\\s*${s.name.replace(/\./g, "\\.")}\\s*(:|=|equ\\b)`, "i").test(lines[s.line - 1]);
  check("symbols() gives each name, value, kind and the source line that defines it", symbols.length > 10 &&
    symbols.every((s) => typeof s.value === "number" && ["label", "constant"].includes(s.kind) && defines(s)) &&
    symbols.some((s) => s.kind === "label") && symbols.some((s) => s.kind === "constant"), JSON.stringify(symbols.slice(0, 5)));
  // A label's value is an address korvelle-run's trace runs through.
  const bytes = asm(pong).bytes;
  const trace = traceOf(bytes, 3000, 1, []);
  const executed = symbols.filter((s) => s.kind === "label" && trace.some((t) => t.address === s.value));
  check("the labels that korvelle-run's trace runs through are at their symbols' values", executed.length >= 3, JSON.stringify(executed));
  const rows = await page.$$eval("#symbols tbody tr", (trs) => trs.map((tr) => [...tr.cells].slice(0, 5).map((c) => c.textContent)));
  check("the list shows every symbol with its kind, value and line, in the assembly's order", same(rows,
    symbols.map((s) => [s.name, s.kind, `0x${s.value.toString(16).toUpperCase().padStart(3, "0")}`, String(s.value), String(s.line)])),
    JSON.stringify(rows.slice(0, 3)));
  // The definition: the cursor goes to its line.
  const label = executed[executed.length - 1];
  await page.click(`#symbols tr[data-name="${label.name}"] td:first-child button`);
  const active = await page.evaluate(() => document.querySelector(".cm-activeLine")?.textContent ?? "");
  check(`a click on ${label.name} goes to its definition, line ${label.line}`, active === lines[label.line - 1], active);
  // The address in memory and the disassembly.
  await page.click(`#symbols tr[data-name="${label.name}"] button:text("Memory")`);
  const look = await page.evaluate(() => ({
    memory: document.querySelector("#memory .look")?.parentElement.textContent.slice(0, 3),
    dis: document.querySelector("#disassembly .look, #disassembly .pc")?.textContent ?? "",
    disText: document.getElementById("disassembly").textContent,
  }));
  const at = label.value.toString(16).toUpperCase().padStart(3, "0");
  check("Memory marks the address in the memory view and centres the disassembly on it",
    look.memory === at.slice(0, 2) + "0" && look.disText.includes(` ${at}  `), JSON.stringify(look));
  // A breakpoint there: Run stops before it.
  await page.click(`#symbols tr[data-name="${label.name}"] button:text("Breakpoint")`);
  const marked = await w(() => window.korvelleWorkbench.breakpoints());
  const pressed = await page.getAttribute(`#symbols tr[data-name="${label.name}"] button:text("Breakpoint")`, "aria-pressed");
  await w(() => (window.korvelleWorkbench.reset(), window.korvelleWorkbench.setSpeed("fast"), window.korvelleWorkbench.run()));
  await untilPaused(page);
  const stoppedAt = await w(() => window.korvelleWorkbench.state());
  const firstHit = trace.findIndex((t) => t.address === label.value);
  check(`Breakpoint on ${label.name} sets one that stops Run before the instruction at 0x${at}, as korvelle-run's trace reaches it first`,
    marked.length === 1 && pressed === "true" && stoppedAt.PC === label.value && stoppedAt.count === firstHit,
    JSON.stringify({ marked, pressed, pc: stoppedAt.PC, count: stoppedAt.count, firstHit }));
  await page.click(`#symbols tr[data-name="${label.name}"] button:text("Breakpoint")`);
  check("a second click clears it", (await w(() => window.korvelleWorkbench.breakpoints())).length === 0);

  // The hover on a mnemonic: every form's description from the table.
  await w(() => window.korvelleWorkbench.setSource("start:  ld v0, dt\n        drw v0, v1, 5\nld_it:  jp start\n", "aids"));
  const hoverOn = async (text, nth = 0) => {
    await page.waitForFunction(({ text, nth }) =>
      [...document.querySelectorAll(".cm-line span")].filter((s) => s.textContent.trim() === text).length > nth, { text, nth });
    const box = await page.evaluate(({ text, nth }) => {
      const span = [...document.querySelectorAll(".cm-line span")].filter((s) => s.textContent.trim() === text)[nth];
      const r = span.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    }, { text, nth });
    await page.mouse.move(box.x, box.y);
    return page.waitForSelector(".cm-tooltip-hover", { timeout: 3000 }).then((e) => e.textContent(), () => null);
  };
  const forms = await w(() => window.korvelleWorkbench.instructions().filter((f) => f.mnemonic === "LD"));
  const shown = await hoverOn("ld");
  check("a pointer resting on a mnemonic shows what each of its forms does on this machine, from the instruction table",
    shown !== null && forms.length > 5 && forms.every((f) => shown.includes(`${f.mnemonic} ${f.operands} (${f.word}): ${f.description}`)) &&
    /does not wait/i.test(shown), shown);
  await page.mouse.move(0, 0);
  await page.waitForSelector(".cm-tooltip-hover", { state: "detached", timeout: 3000 }).catch(() => {});
  check("a register or a label named like a mnemonic gets none", (await hoverOn("v0")) === null && (await hoverOn("ld_it")) === null);
  await page.mouse.move(0, 0);

  // Completion: a label after a jump, a mnemonic in the writer's case, a register.
  const complete = async (typed) => {
    await page.click(".cm-content");
    await page.keyboard.press("Control+End");
    await page.keyboard.type(typed);
    const list = await page.waitForSelector(".cm-tooltip-autocomplete", { timeout: 3000 }).then((e) => e.textContent(), () => null);
    // The option chosen by a click (a key pressed at once as the list opens
    // is the text's, as the list guards against keys meant for the text).
    await page.click(".cm-tooltip-autocomplete li[aria-selected]");
    const source = await w(() => window.korvelleWorkbench.source());
    return { list, last: source.split("\n").at(-1).trim() };
  };
  await w(() => window.korvelleWorkbench.setSource("start:  cls\nloop:   jp loop\nSPEED = 3\n", "aids"));
  const toLabel = await complete("\njp lo");
  check("completion offers the program's labels after a mnemonic", toLabel.last === "jp loop", JSON.stringify(toLabel));
  const toMnemonic = await complete("\ndr");
  check("and mnemonics where a statement starts, in the case the writer types", toMnemonic.last === "drw", JSON.stringify(toMnemonic));
  const toConstant = await complete(" v0, v1, SP");
  check("constants too", toConstant.last === "drw v0, v1, SPEED", JSON.stringify(toConstant));
  const toRegister = await complete("\nld vf");
  check("and registers", toRegister.list?.includes("vf") && toRegister.last === "ld vf", JSON.stringify(toRegister));

  // The sprite editor: the DB run under the cursor, toggled and written back
  // in each operand's own number form.
  const spriteSource = "SHAPE = 0x60\nstart:  ld i, ball\n        drw v0, v0, 4\nloop:   jp loop\nball:   db 0b01100000, 0x90 ; top\n        db 144, SHAPE\n";
  await w((text) => window.korvelleWorkbench.setSource(text, "sprite"), spriteSource);
  await page.click(".cm-line:nth-child(5)");
  const grid = () => page.$$eval("#sprite-editor .sprite-row", (rs) => rs.map((r) =>
    [...r.querySelectorAll(".pixel")].map((p) => (p.getAttribute("aria-pressed") === "true" ? "#" : ".")).join("")));
  check("on a DB line the editor draws the whole run of DB lines as rows of 8 pixels",
    same(await grid(), [".##.....", "#..#....", "#..#....", ".##....."]), JSON.stringify(await grid()));
  const toggle = (row, pixel) => page.click(`#sprite-editor .sprite-row:nth-child(${row + 1}) .pixel:nth-child(${pixel + 2})`);
  await toggle(0, 7);
  await toggle(1, 0);
  await toggle(2, 7);
  await toggle(3, 0);
  const edited = await w(() => window.korvelleWorkbench.source());
  const wanted = spriteSource.replace("0b01100000, 0x90", "0b01100001, 0x10").replace("db 144, SHAPE", "db 145, 0b11100000");
  check("a click toggles a pixel and writes the byte back into its DB line in the form it was written (a name as binary)",
    edited === wanted, edited);
  check("the ROM is korvelle-asm's of the edited source", same(await w(() => window.korvelleWorkbench.rom()), asm(wanted).bytes));
  check("and the grid shows the bytes written", same(await grid(), [".##....#", "...#....", "#..#...#", "###....."]));
  // Off the DB lines: the sprite at I, from its DB lines.
  await w(() => (window.korvelleWorkbench.reset(), window.korvelleWorkbench.step(1)));
  await page.click(".cm-line:nth-child(4)");
  const what = await page.textContent("#sprite-editor-what");
  check("elsewhere it shows the sprite at I, editable when DB lines made it", /sprite at I = 0x206, from its DB lines/.test(what) &&
    (await grid()).length === 4 && (await page.locator("#sprite-editor .pixel:disabled").count()) === 0, what);
  await w(() => window.korvelleWorkbench.setSource("        ld i, 0\nloop:   jp loop\n"));
  await w(() => window.korvelleWorkbench.step(1));
  check("the font's bytes at I are shown but not editable", (await page.locator("#sprite-editor .pixel:disabled").count()) === 15 * 8 &&
    same((await grid())[0], "####...."));

  // axe-core in light and in dark, with the list, the sprite editor, the
  // watch list and a completion open.
  await w((text) => window.korvelleWorkbench.setSource(text, "pong"), pong);
  await w(() => window.korvelleWorkbench.watch("VF"));
  await page.addScriptTag({ path: join(here, "node_modules/axe-core/axe.min.js") });
  for (const scheme of ["light", "dark"]) {
    await page.emulateMedia({ colorScheme: scheme });
    await page.focus(".cm-content");
    await page.keyboard.press("Control+End");
    await page.keyboard.type("\n        jp ");
    await page.keyboard.press("Control+Space");
    await page.waitForSelector(".cm-tooltip-autocomplete", { timeout: 3000 }).catch(() => {});
    const violations = await page.evaluate(async () => (await window.axe.run()).violations
      .filter((v) => v.impact === "serious" || v.impact === "critical")
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`));
    check(`axe-core reports no serious or critical violation in ${scheme}, with the aids shown`, violations.length === 0, violations.join("\n  "));
    await page.keyboard.press("Escape");
  }
  await context.close();
}

// 18. Run back on the page, against korvelle-run stepping forward from the
//     start: for several games, seeds and keys, the moment each kind of run
//     back finds is the one korvelle-run's trace and registers say: the
//     last state before now at a breakpoint, the state just after the last
//     instruction that drew, or just after the last one that changed a
//     register, I, DT or a memory byte.
{
  const { page, context } = await openWorkbench();
  const w = (body, arg) => wb(page, body, arg);
  const plan = [{ keys: "4", from: 400, to: 1800 }, { keys: "6", from: 2500, to: 3100 }, { keys: "9", from: 3500, to: -1 }];
  const steps = 6000;
  const hex3 = (n) => `0x${n.toString(16).toUpperCase().padStart(3, "0")}`;
  // The page at count n: state() and the count runBack returned.
  const back = (what) => w(async (what) => {
    const found = await window.korvelleWorkbench.runBack(what);
    return { found, state: window.korvelleWorkbench.state(), status: window.korvelleWorkbench.status() };
  }, what);
  const field = (state, name) => (name === "I" ? state.I : name === "DT" ? state.DT : state.V[parseInt(name.slice(1), 16)]);
  for (const game of ["pong.asm", "snake.asm", "bricks.asm", "blocks.asm"]) {
    const source = readFileSync(join(romSource, game), "utf8");
    const bytes = asm(source).bytes;
    await w((text) => window.korvelleWorkbench.setSource(text, "game"), source);
    const symbols = await w(() => window.korvelleWorkbench.symbols());
    for (const seed of [1, 4242]) {
      const what = `${game}, seed ${seed}`;
      const trace = traceOf(bytes, steps, seed, plan);
      const seen = new Map();
      const at = (k) => (seen.has(k) ? seen.get(k) : seen.set(k, runner(bytes, k, seed, plan).state).get(k));
      const start = async () => w(({ seed, plan, steps }) => {
        const wbk = window.korvelleWorkbench;
        wbk.setSeed(seed);
        wbk.clearHolds();
        for (const h of plan) wbk.hold(h.keys, h.from, h.to);
        wbk.reset();
        wbk.step(steps);
      }, { seed, plan, steps });
      await start();
      // The previous frame, twice: just after the last two drawing instructions.
      const draws = trace.map((t, k) => (t.word === "00E0" || t.word[0] === "D" ? k + 1 : -1)).filter((k) => k >= 0 && k < steps);
      const frames = [await back("frame"), await back("frame")];
      check(`${what}: runBack("frame") twice stands just after the last two instructions that drew (${draws.slice(-2).reverse()})`,
        same(frames.map((f) => f.found), draws.slice(-2).reverse()) && frames.every((f) => f.state.count === f.found &&
          same(machineFields(f.state), at(f.found))), JSON.stringify(frames.map((f) => f.found)));
      check(`${what}: and the status says so`, /Ran back to the previous frame, just after (DRW|CLS).* drew it: instruction/.test(frames[1].status), frames[1].status);
      // The previous breakpoint hit: a breakpoint on the label last run through.
      const hits = (address) => trace.map((t, k) => (t.address === address ? k : -1)).filter((k) => k >= 0);
      const labels = symbols.filter((s) => s.kind === "label" && hits(s.value).length >= 2)
        .sort((a, b) => hits(b.value).at(-1) - hits(a.value).at(-1));
      const label = labels[1] ?? labels[0];
      const placed = await w(({ line, steps }) => {
        const on = window.korvelleWorkbench.setBreakpoint(line);
        window.korvelleWorkbench.seek(steps);
        return on;
      }, { line: label.line, steps });
      const breaks = [await back("breakpoint"), await back("breakpoint")];
      check(`${what}: runBack("breakpoint") twice stands at the last two hits of the breakpoint on ${label.name} (${hex3(label.value)})`,
        same(breaks.map((b) => b.found), hits(label.value).slice(-2).reverse()) &&
          breaks.every((b) => b.state.PC === label.value && same(machineFields(b.state), at(b.found))),
        JSON.stringify({ page: breaks.map((b) => b.found), run: hits(label.value).slice(-2) }));
      await w((line) => window.korvelleWorkbench.clearBreakpoint(line), placed);
      // The last change of a register, I and DT before now: the state found
      // and the one before it differ, and korvelle-run's state at every
      // count from it up to the one before now has the value found (each
      // count when they are 200 or fewer, else 30 of them spread out).
      for (const name of ["VF", "I", "DT", "V0"]) {
        await w((n) => window.korvelleWorkbench.seek(n), steps);
        const { found, state } = await back(name);
        const now = field(at(steps - 1), name);
        const counts = [];
        if (found !== null) {
          for (let k = found; k < steps; k++) {
            if (steps - found <= 200 || k % Math.ceil((steps - found) / 30) === 0 || k === found || k === steps - 1) counts.push(k);
          }
        }
        const changed = found !== null && found < steps && field(at(found - 1), name) !== field(at(found), name);
        const kept = counts.every((k) => field(at(k), name) === now);
        check(`${what}: runBack("${name}") stands just after the last instruction before now that changed it (${found})`,
          changed && kept && state.count === found && same(machineFields(state), at(found)),
          JSON.stringify({ found, changed, kept, now }));
      }
      // The last change of a memory byte, of the bytes the last FX33 or FX55
      // of the trace writes. korvelle-run's registers at each writer give I
      // and the values written; just after the last writer that wrote a
      // value other than the one before it (and before now) is the moment.
      const writers = trace.map((t, k) => (/^F.(33|55)$/.test(t.word) ? k : -1)).filter((k) => k >= 0);
      if (writers.length > 0) {
        const written = (k) => {
          const s = at(k);
          const x = parseInt(trace[k].word[1], 16);
          const values = trace[k].word.endsWith("33")
            ? [Math.floor(s.V[x] / 100), Math.floor(s.V[x] / 10) % 10, s.V[x] % 10] : s.V.slice(0, x + 1);
          return values.map((value, i) => ({ address: s.I + i, value }));
        };
        // The byte's writes, latest first; the moment just after the latest
        // that changed it, or null when none did.
        const lastChange = (address) => {
          const writes = [];
          for (let n = writers.length - 1; n >= 0; n--) {
            const hit = written(writers[n]).find((wr) => wr.address === address);
            if (hit) writes.push({ k: writers[n], value: hit.value });
          }
          const romByte = address >= 0x200 && address - 0x200 < bytes.length ? bytes[address - 0x200] : 0;
          for (let n = 0; n < writes.length; n++) {
            const before = n + 1 < writes.length ? writes[n + 1].value : romByte;
            if (writes[n].value !== before && writes[n].k + 1 < steps) return { writes, expected: writes[n].k + 1 };
          }
          return { writes, expected: null };
        };
        // Of the bytes the last writer writes, the first that a write
        // changed (else the first, which no write changed).
        const candidates = written(writers.at(-1)).map((wr) => wr.address).filter((a) => a < 4096);
        const address = candidates.find((a) => lastChange(a).expected !== null) ?? candidates[0];
        const { writes, expected } = lastChange(address);
        await w((n) => window.korvelleWorkbench.seek(n), steps);
        const found = await back(address);
        check(`${what}: runBack(${hex3(address)}) stands just after the last FX33 or FX55 that changed that byte (${expected})`,
          found.found === expected && (expected === null || same(machineFields(found.state), at(expected))),
          JSON.stringify({ page: found.found, expected, writes: writes.slice(0, 4) }));
        // The watch list shows the byte at each stop, and its "find where it
        // last changed" is the same run back.
        const watched = await w((a) => {
          const wbk = window.korvelleWorkbench;
          wbk.watch(`0x${a.toString(16)}`);
          wbk.seek(wbk.state().furthest);
          return wbk.watches().at(-1);
        }, address);
        await page.click(`#watches li:last-child button:text("Find where it last changed")`);
        await page.waitForFunction(() => !/Running back/.test(window.korvelleWorkbench.status()));
        const after = await w(() => window.korvelleWorkbench.state());
        check(`${what}: a watch on ${hex3(address)} shows it, and finds where it last changed`,
          watched.value === (writes[0]?.value ?? 0).toString(16).toUpperCase().padStart(2, "0") && after.count === (expected ?? steps),
          JSON.stringify({ watched, count: after.count }));
        await page.click(`#watches li:last-child button:text("Remove")`);
      }
    }
  }
  // Nothing before the moment: the machine stays and the status says why.
  await w(() => window.korvelleWorkbench.setSource("loop:   add v0, 1\n        jp loop\n", "none"));
  const none = await back("frame");
  const noChange = await w(() => (window.korvelleWorkbench.step(50), window.korvelleWorkbench.runBack("VE")));
  check("with nothing before the moment, runBack gives null, stays, and says why",
    none.found === null && none.state.count === 0 && /No instruction drew before instruction 0\./.test(none.status) &&
    noChange === null && (await w(() => window.korvelleWorkbench.state().count)) === 50 &&
    /VE did not change before instruction 50\./.test(await w(() => window.korvelleWorkbench.status())));
  // The range watch, and V0's run back by the button beside the register list.
  await w(() => window.korvelleWorkbench.watch("V0"));
  await page.selectOption("#back-register", "V0");
  await page.click("#back-change");
  await page.waitForFunction(() => !/Running back/.test(window.korvelleWorkbench.status()));
  const byButton = await w(() => window.korvelleWorkbench.state());
  check("the button runs back to V0's last change, and the watch list shows V0 there",
    byButton.count === 49 && (await w(() => window.korvelleWorkbench.watches().at(-1))).value === "19" &&
    (await page.textContent("#watches")).includes("V0 = 19"), JSON.stringify({ count: byButton.count }));
  // A long run is searched in slices, the page answering in between; a
  // control that moves the machine ends the search where it began.
  const long = await w(async () => {
    const wbk = window.korvelleWorkbench;
    wbk.setSource("        ld ve, 1\nloop:   add v0, 1\n        jp loop\n", "long");
    wbk.step(10000000);
    const said = [];
    const watcher = new MutationObserver(() => said.push(wbk.status()));
    watcher.observe(document.getElementById("status"), { subtree: true, childList: true, characterData: true });
    let answered = 0;
    const ticker = setInterval(() => answered++, 0);
    const found = await wbk.runBack("VE");
    clearInterval(ticker);
    const at = wbk.state().count;
    wbk.seek(10000000);
    const searching = wbk.runBack("VE");
    wbk.step(1);
    const ended = await searching;
    const after = wbk.state().count;
    // A change of keys back in the run, while it searches: the search ends.
    const searchingAgain = wbk.runBack("VE");
    wbk.hold("5", 100, 200);
    const endedByKeys = await searchingAgain;
    const keysStatus = wbk.status();
    watcher.disconnect();
    return { found, at, answered, progress: said.some((t) => /Running back: searched back to instruction/.test(t)),
      ended, after, endedByKeys, keysStatus };
  });
  check("a run back through 10,000,000 instructions goes in slices with the progress in the status, and finds the change at the start",
    long.found === 1 && long.at === 1 && long.progress && long.answered > 0, JSON.stringify(long));
  check("Step during a run back ends it where it began, then steps", long.ended === null && long.after === 10000001, JSON.stringify(long));
  check("a change of keys back in the run ends a run back, saying so", long.endedByKeys === null &&
    /The run back ended: a change of keys changed the run it searched/.test(long.keysStatus), JSON.stringify(long));
  await w(() => (window.korvelleWorkbench.cancelReplay(), window.korvelleWorkbench.clearHolds()));
  // Arguments, checked as every function of the interface checks them.
  for (const bad of [[], ["vg"], [4096], [-1], [1.5], ["0x300"], ["breakpoint", 1], [null], [[1]], [7n]]) {
    const said = await w((args) => {
      try {
        window.korvelleWorkbench.runBack(...args.map((a) => (a === "7n" ? 7n : a)));
        return "accepted";
      } catch (error) {
        return error.message;
      }
    }, bad.map((a) => (typeof a === "bigint" ? "7n" : a)));
    check(`runBack(${bad.map((a) => JSON.stringify(typeof a === "bigint" ? `${a}n` : a)).join(", ")}) is refused, saying what it takes`,
      /^runBack takes/.test(said), said);
  }
  for (const bad of ["V16", "0x1000", "0x300-0x2FF", "4096", "0x300+0"]) {
    const said = await w((text) => {
      try {
        window.korvelleWorkbench.watch(text);
        return "accepted";
      } catch (error) {
        return error.message;
      }
    }, bad);
    check(`watch("${bad}") is refused, saying what it takes`, /^watch takes/.test(said), said);
  }
  await context.close();
}

check("no error on the console", consoleErrors.length === 0, consoleErrors.join("\n  "));
await browser.close();
server.kill();
finish();
