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
  // keptSources(): the sources of the files kept in the browser.
  await page.addInitScript(() => {
    window.keptSources = () => Object.keys(localStorage).filter((k) => k.startsWith("korvelle-workbench-file:"))
      .map((k) => JSON.parse(localStorage.getItem(k)).source);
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

// 13. Aids while writing: the list of labels and constants from the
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

// 14. Run back on the page, against korvelle-run stepping forward from the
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
        // The byte's writes, latest first, until one that changed it; the
        // moment, or null when no write changed it.
        const lastChange = (address) => {
          const writes = [];
          for (let n = writers.length - 1; n >= 0; n--) {
            const hit = written(writers[n]).find((wr) => wr.address === address);
            if (hit) writes.push({ k: writers[n], value: hit.value });
            if (writes.length >= 2 && writes.at(-1).value !== writes.at(-2).value) break;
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

// 9. Run back, on the module: to the latest breakpoint hit, frame, and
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

check("no error on the console", consoleErrors.length === 0, consoleErrors.join("\n  "));
await browser.close();
server.kill();
finish();
