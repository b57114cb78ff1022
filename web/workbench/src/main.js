// The workbench page: the editor, the machine's views and controls, files
// and pictures, and window.korvelleWorkbench. The machine, the assembler and
// the disassembler are korvelle-workbench.wasm's; this script only shows and
// steers them.
import { EditorView, keymap, lineNumbers, gutter, highlightActiveLine } from "@codemirror/view";
import { EditorState } from "@codemirror/state";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { forEachDiagnostic, linter, lintGutter } from "@codemirror/lint";
import { assemblyLanguage } from "./language.js";
import { encodeGif } from "./gif.js";
import { shareFragment, sourceOfFragment } from "./share.js";
import { openWorkbenchModule } from "./module.js";
import { breakpointLines as linesOf, breakpointMarker, breakpoints, pcLine, setPcLine, toggleBreakpoint } from "./editor_fields.js";

const $ = (id) => document.getElementById(id);
const storageKey = "korvelle-workbench";
// The program's rate, as korvelle-run counts it: 500 instructions a second.
const playRate = 0.5;
const STOP_AT_BREAKPOINTS = 1;
const STOP_AT_FRAME = 2;
// With STOP_AT_BREAKPOINTS, a run stops before a breakpoint's instruction
// but not before its first one (so that Run goes on from a breakpoint),
// unless this is given too: for the later slices of one run.
const CHECK_FIRST = 4;
// How far Step to frame looks for the end of a frame's wait.
const frameSearch = 1000000;
// Where the on-screen keypad and the keyboard meet: the keyboard by
// position, as in the player.
const keyCodes = {
  Digit1: 0x1, Digit2: 0x2, Digit3: 0x3, Digit4: 0xc, KeyQ: 0x4, KeyW: 0x5, KeyE: 0x6, KeyR: 0xd,
  KeyA: 0x7, KeyS: 0x8, KeyD: 0x9, KeyF: 0xe, KeyZ: 0xa, KeyX: 0x0, KeyC: 0xb, KeyV: 0xf,
};
const keypadLayout = [0x1, 0x2, 0x3, 0xc, 0x4, 0x5, 0x6, 0xd, 0x7, 0x8, 0x9, 0xe, 0xa, 0x0, 0xb, 0xf];

// The machine, the assembler and the disassembler.
const machine = await openWorkbenchModule();

// ---- assembling ----------------------------------------------------------

let name = "untitled";
let assembled = { ok: false, diagnostics: [], places: [], text: "", bytes: new Uint8Array() };
// What the machine runs: the bytes and the line places of the assembly
// loaded last.
let loaded = { bytes: new Uint8Array(), places: [] };

const assembleText = (text) => machine.assemble(text, name + ".asm");

// A diagnostic's column counts bytes of the line; the editor counts UTF-16
// units.
function positionOf(doc, line, column) {
  const text = doc.line(Math.min(Math.max(line, 1), doc.lines));
  const bytes = new TextEncoder().encode(text.text).slice(0, Math.max(column - 1, 0));
  return text.from + Math.min(new TextDecoder().decode(bytes).length, text.length);
}

function reassemble(text) {
  assembled = assembleText(text);
  $("messages").textContent = assembled.text || (assembled.ok ? `${assembled.bytes.length} bytes, no messages` : "");
  if (!assembled.ok) return;
  if (!sameBytes(assembled.bytes, loaded.bytes)) {
    if (machine.count() === 0 && !running) loadAssembled();
    else status("The source has changed: Reset runs the new ROM.");
  } else {
    loaded.places = assembled.places;
    applyBreakpoints();
    updateViews();
  }
}

const sameBytes = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

// ---- the machine ---------------------------------------------------------

let seed = 1;
let running = false;
let speed = "play";
let runUntil = Infinity;
let memoryBefore = new Uint8Array(4096);

function loadAssembled() {
  loaded = { bytes: assembled.bytes, places: assembled.places };
  const placed = machine.load(loaded.bytes);
  applyBreakpoints();
  memoryBefore = machine.memory();
  status(placed ? "" : `The ROM's ${loaded.bytes.length} bytes do not fit the 3584 bytes of the program area.`);
  updateViews();
}

function reset() {
  pause();
  if (assembled.ok) loadAssembled();
  else {
    machine.reset();
    memoryBefore = machine.memory();
    updateViews();
  }
}

// As korvelle-run's --seed: a whole number from 0 to 4294967295; any other
// is refused (an Error), and the seed stays.
function setSeed(value) {
  const wanted = typeof value === "string" && value.trim() !== "" ? Number(value) : value;
  if (!Number.isInteger(wanted) || wanted < 0 || wanted > 0xffffffff) {
    $("seed").value = String(seed);
    throw new Error(`the seed is a whole number from 0 to 4294967295, not '${value}'`);
  }
  seed = wanted;
  $("seed").value = String(seed);
  machine.setSeed(seed);
  save();
  reset();
}

// A key pressed or released at count c on a run that had gone on before:
// the keys recorded after c were that run's, and go. Reset keeps the keys,
// so that Run replays the run; Forget keys drops them.
const liveKeysAt = (count) => machine.forgetHoldsFrom(count);

const heldKeys = new Set();
function pressKey(key) {
  if (heldKeys.has(key)) return;
  const count = machine.count();
  liveKeysAt(count);
  heldKeys.add(key);
  machine.addHold(key, count, -1);
  showKeys();
}
function releaseKey(key) {
  if (!heldKeys.has(key)) return;
  const count = machine.count();
  liveKeysAt(count);
  heldKeys.delete(key);
  machine.releaseHold(key, count);
  showKeys();
}

function step(count, mode = 0) {
  pause();
  memoryBefore = machine.memory();
  const stop = machine.run(count, mode);
  reportStop(stop);
  updateViews();
  return stop;
}

// Anywhere in the run so far: from 0 to the furthest count it reached.
function seek(count) {
  pause();
  memoryBefore = machine.memory();
  machine.seek(Math.min(Math.max(0, Math.floor(count)), machine.furthest()));
  updateViews();
}

function reportStop(stop) {
  if (stop === STOP_AT_BREAKPOINTS) {
    const pc = machine.registers()[17];
    const place = loaded.places.find((p) => p.address === pc);
    status(`Stopped at the breakpoint${place ? ` on line ${place.line}` : ""}, PC ${hex(pc, 3)}.`);
  } else if (stop === STOP_AT_FRAME) {
    status(`A frame: the program read a delay timer of 0 at instruction ${machine.count()}.`);
  }
}

function stepToFrame() {
  if (step(frameSearch, STOP_AT_FRAME | STOP_AT_BREAKPOINTS) === 0) {
    status(`The program read no delay timer of 0 in ${frameSearch.toLocaleString("en")} instructions.`);
  }
}

function run(until) {
  if (running) return;
  runUntil = until === undefined ? Infinity : until;
  running = true;
  memoryBefore = machine.memory();
  status("");
  $("run").textContent = "Pause";
  $("run").setAttribute("aria-pressed", "true");
  let last = performance.now();
  let owed = 0;
  let first = true;
  let slice = 20000;
  // The page's clock, not the frame's time stamp, which may run ahead of it.
  const frame = () => {
    if (!running) return;
    const now = performance.now();
    let stop = 0;
    if (speed === "fast") {
      // As many instructions as fit in most of a frame, in slices sized to
      // take a few milliseconds each, so that a pause or a key is seen soon.
      const start = performance.now();
      while (performance.now() - start < 12 && stop === 0 && machine.count() < runUntil) {
        const sliceStart = performance.now();
        stop = machine.run(Math.min(slice, runUntil - machine.count()), first ? STOP_AT_BREAKPOINTS : STOP_AT_BREAKPOINTS | CHECK_FIRST);
        first = false;
        const took = performance.now() - sliceStart;
        if (took < 2) slice = Math.min(slice * 2, 1 << 22);
        else if (took > 6) slice = Math.max(slice >> 1, 1000);
      }
    } else {
      // What the time since the last frame owes, at most a tenth of a
      // second of it (a tab in the background is not caught up in a rush).
      owed += Math.min(now - last, 100) * playRate;
      last = now;
      const steps = Math.min(Math.floor(owed), runUntil - machine.count());
      owed -= Math.floor(owed);
      if (steps > 0) {
        stop = machine.run(steps, first ? STOP_AT_BREAKPOINTS : STOP_AT_BREAKPOINTS | CHECK_FIRST);
        first = false;
      }
    }
    updateViews(true);
    if (stop !== 0 || machine.count() >= runUntil) {
      pause();
      reportStop(stop);
      updateViews();
      return;
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

function pause() {
  if (!running) return;
  running = false;
  $("run").textContent = "Run";
  $("run").setAttribute("aria-pressed", "false");
  updateViews();
}

// ---- views ---------------------------------------------------------------

const hex = (value, digits) => value.toString(16).toUpperCase().padStart(digits, "0");
const escapeHtml = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
const displayContext = $("display").getContext("2d");
let lastMemoryView = 0;

function drawDisplay(pixels, context = displayContext) {
  const image = context.createImageData(256, 128);
  for (let y = 0; y < 128; y++) {
    for (let x = 0; x < 256; x++) {
      const lit = pixels[(y >> 2) * 64 + (x >> 2)] !== 0 ? 255 : 0;
      const i = (y * 256 + x) * 4;
      image.data[i] = image.data[i + 1] = image.data[i + 2] = lit;
      image.data[i + 3] = 255;
    }
  }
  context.putImageData(image, 0, 0);
}

function updateViews(whileRunning = false) {
  const r = machine.registers();
  const count = machine.count();
  drawDisplay(machine.display());
  const pc = r[17];
  const cells = [];
  for (let i = 0; i < 16; i += 4) {
    cells.push("<tr>" + [0, 1, 2, 3].map((k) => `<th>V${hex(i + k, 1)}</th><td>${hex(r[i + k], 2)}</td>`).join("") + "</tr>");
  }
  cells.push(`<tr><th>I</th><td>${hex(r[16], 4)}</td><th>PC</th><td>${hex(pc, 4)}</td>` +
    `<th>SP</th><td>${hex(r[18], 1)}</td><th>DT</th><td>${hex(r[19], 2)}</td></tr>`);
  cells.push(`<tr><th>Count</th><td colspan="7">${count} of ${machine.furthest()}</td></tr>`);
  $("registers").tBodies[0].innerHTML = cells.join("");
  const stack = [];
  for (let i = 0; i < r[18]; i++) stack.push(`${i}: ${hex(r[20 + i], 4)}`);
  $("stack").textContent = stack.length > 0 ? stack.join("  ") : "(empty)";
  const timeline = $("timeline");
  timeline.max = String(machine.furthest());
  timeline.value = String(count);
  if (document.activeElement !== $("goto")) $("goto").value = String(count);
  markPcLine(pc);
  $("command").textContent = runnerCommand();
  const now = performance.now();
  if (whileRunning && now - lastMemoryView < 250) return;
  lastMemoryView = now;
  showDisassembly(pc);
  showMemory(r[16], pc);
  showSprite(r[16]);
}

// The 15 bytes from I, the most a DXYN draws, as the rows of a sprite.
function showSprite(index) {
  const memory = machine.memory();
  const rows = [];
  for (let r = 0; r < 15; r++) {
    const address = index + r;
    const byte = address < 4096 ? memory[address] : 0;
    let bits = "";
    for (let k = 7; k >= 0; k--) bits += (byte >> k) & 1 ? "█" : "·";
    rows.push(`${hex(address & 0xffff, 3)} ${hex(byte, 2)} ${bits}`);
  }
  $("sprite").textContent = rows.join("\n");
}

function showDisassembly(pc) {
  const lines = [];
  const start = Math.max(0, pc - 16);
  const memory = machine.memory();
  for (let address = start; address < Math.min(4096, start + 34); address += 2) {
    const text = machine.disassembleWord(address);
    const line = `${address === pc ? ">" : " "} ${hex(address, 3)}  ${hex(memory[address], 2)}${hex(memory[address + 1] ?? 0, 2)}  ${text}`;
    lines.push(address === pc ? `<span class="pc">${escapeHtml(line)}</span>` : escapeHtml(line));
  }
  $("disassembly").innerHTML = lines.join("\n");
}

// The 256 rows of memory, each redrawn only when what it shows has changed:
// a seek or a step changes a few rows, and the view keeps up at once.
const memoryRows = [];
function showMemory(index, pc) {
  const memory = machine.memory();
  const view = $("memory");
  if (memoryRows.length === 0) {
    for (let row = 0; row < 256; row++) memoryRows.push(view.appendChild(document.createElement("div")));
  }
  for (let row = 0; row < 256; row++) {
    let text = hex(row * 16, 3) + " ";
    for (let i = row * 16; i < row * 16 + 16; i++) {
      const classes = [];
      if (i === pc || i === pc + 1) classes.push("pc");
      if (i === index) classes.push("index");
      if (memory[i] !== memoryBefore[i]) classes.push("changed");
      const cell = hex(memory[i], 2);
      text += " " + (classes.length > 0 ? `<span class="${classes.join(" ")}">${cell}</span>` : cell);
    }
    if (memoryRows[row].dataset.shown !== text) {
      memoryRows[row].innerHTML = text;
      memoryRows[row].dataset.shown = text;
    }
  }
  // Paused, the view keeps PC's row in sight.
  if (!running) {
    const rowHeight = view.scrollHeight / 256;
    const top = (pc >> 4) * rowHeight;
    if (top < view.scrollTop || top + rowHeight > view.scrollTop + view.clientHeight)
      view.scrollTop = Math.max(0, top - view.clientHeight / 2);
  }
}

// The korvelle-run command that ends where the page stands now, with the
// ROM downloaded under its name.
function runnerCommand() {
  const holds = machine.holds();
  const args = [`${name}.ch8`, "--steps", String(machine.count()), "--seed", String(seed)];
  for (const [key, from, to] of holds) args.push("--hold", `${hex(key, 1)}@${from}${to >= 0 ? `-${to}` : ""}`);
  return ["korvelle-run", ...args.map((a) => (/^[\w.@+-]+$/.test(a) ? a : `'${a.replace(/'/g, "'\\''")}'`)),
    "--registers"].join(" ");
}

function showKeys() {
  for (const button of $("keypad").children) {
    button.setAttribute("aria-pressed", heldKeys.has(Number(button.dataset.key)) ? "true" : "false");
  }
  $("display").classList.toggle("held", heldKeys.size > 0);
  const holds = machine.holds();
  $("holds").textContent = holds.length === 0 ? "No keys recorded." :
    "Keys recorded: " + holds.map(([k, f, t]) => `${hex(k, 1)}@${f}${t >= 0 ? `-${t}` : ""}`).join(" ");
}

function status(text) {
  $("status").textContent = text;
}

// ---- the editor ----------------------------------------------------------

const breakpointLines = (state = editor.state) => linesOf(state);

// A breakpoint stands on a line that made bytes; one asked for on another
// line (a label, a comment) goes to the next line that did. Returns the
// line it stands on, or 0 when none follows.
function placeBreakpoint(line, on) {
  const places = assembled.ok ? assembled.places : loaded.places;
  const place = on ? places.find((p) => p.line >= line) : { line };
  if (!place || place.line > editor.state.doc.lines) return 0;
  editor.dispatch({ effects: toggleBreakpoint.of({ pos: editor.state.doc.line(place.line).from, on }) });
  applyBreakpoints();
  save();
  return place.line;
}

function applyBreakpoints() {
  machine.clearBreakpoints();
  const lines = new Set(breakpointLines());
  for (const place of loaded.places) {
    if (lines.has(place.line)) machine.setBreakpoint(place.address, true);
  }
}

function toggleAtLine(line) {
  const on = !breakpointLines().includes(line);
  placeBreakpoint(line, on);
}

const breakpointGutter = gutter({
  class: "cm-breakpoint-gutter",
  markers: (view) => view.state.field(breakpoints),
  initialSpacer: () => breakpointMarker,
  domEventHandlers: {
    mousedown(view, block) {
      toggleAtLine(view.state.doc.lineAt(block.from).number);
      return true;
    },
  },
});

let shownPcLine = null;
let pcScroll = 0;
function markPcLine(pc) {
  const place = loaded.places.find((p) => p.address === pc);
  const line = place && place.line <= editor.state.doc.lines ? place.line : null;
  if (line === shownPcLine) return;
  shownPcLine = line;
  const pos = line === null ? null : editor.state.doc.line(line).from;
  editor.dispatch({ effects: setPcLine.of(pos) });
  // The mark is set at once; scrolling a far line into view costs the
  // editor a layout of its own, so it waits for the next frame, and only
  // the last of several moves in one frame is scrolled to.
  cancelAnimationFrame(pcScroll);
  if (pos === null || running) return;
  pcScroll = requestAnimationFrame(() => {
    if (shownPcLine !== null && shownPcLine <= editor.state.doc.lines) {
      editor.dispatch({ effects: EditorView.scrollIntoView(editor.state.doc.line(shownPcLine).from, { y: "nearest" }) });
    }
  });
}

let saveTimer = null;
const editor = new EditorView({
  parent: $("editor"),
  state: EditorState.create({
    doc: "",
    extensions: [
      breakpoints,
      breakpointGutter,
      lineNumbers(),
      lintGutter(),
      history(),
      highlightActiveLine(),
      pcLine,
      assemblyLanguage,
      keymap.of([
        { key: "F9", run: (view) => (toggleAtLine(view.state.doc.lineAt(view.state.selection.main.head).number), true) },
        ...defaultKeymap,
        ...historyKeymap,
      ]),
      linter((view) => diagnosticsOf(view.state.doc), { delay: 250 }),
      // tabindex: the editor's text is the focusable part of its scrolling
      // box, for the tools that do not count contenteditable as such.
      EditorView.contentAttributes.of({ "aria-label": "Assembly source", tabindex: "0" }),
      EditorView.updateListener.of((update) => {
        if (!update.docChanged) return;
        // The source of a share link, once edited, is work in progress: a
        // reload keeps the edits rather than going back to the link's.
        if (location.hash.startsWith("#src=") && !sharing) window.history.replaceState(null, "", location.pathname + location.search);
        clearTimeout(saveTimer);
        saveTimer = setTimeout(save, 300);
      }),
      EditorView.theme({ "&": { fontSize: "13px" }, ".cm-content": { fontFamily: "monospace" } }, { dark: true }),
    ],
  }),
});

// The assembler's diagnostics of doc as the editor shows them; assembling
// here also keeps the page's own view of the assembly up to date.
function diagnosticsOf(doc) {
  reassemble(doc.toString());
  return assembled.diagnostics.map((d) => {
    const from = positionOf(doc, d.line, d.column);
    const line = doc.line(Math.min(Math.max(d.line, 1), doc.lines));
    return { from, to: Math.max(from, Math.min(from + 1, line.to)), severity: d.severity, message: d.message };
  });
}

// The diagnostics as the editor shows them, by line and (byte) column.
function shownDiagnostics() {
  const shown = [];
  const doc = editor.state.doc;
  forEachDiagnostic(editor.state, (d, from) => {
    const line = doc.lineAt(from);
    const column = new TextEncoder().encode(doc.sliceString(line.from, from)).length + 1;
    shown.push({ severity: d.severity, line: line.number, column, message: d.message });
  });
  return shown;
}

// A new source is a new program: the keys recorded for the old one go.
// (Reset keeps them, so that an edited program replays the same keys.)
function setSource(text, newName) {
  if (newName) name = newName;
  machine.clearHolds();
  editor.dispatch({
    changes: { from: 0, to: editor.state.doc.length, insert: text },
    effects: toggleBreakpointsOff(),
  });
  pause();
  reassemble(text);
  if (assembled.ok) loadAssembled();
  save();
}

function toggleBreakpointsOff() {
  return breakpointLines().map((line) => toggleBreakpoint.of({ pos: editor.state.doc.line(line).from, on: false }));
}

// ---- files ---------------------------------------------------------------

function offer(bytes, fileName, type) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = fileName;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// A file whose name ends .asm (or .s, .txt) is source; anything else a ROM,
// opened as the source that korvelle-dis makes of it.
async function openFile(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const base = file.name.replace(/\.[^.]*$/, "") || "untitled";
  if (/\.(asm|s|txt)$/i.test(file.name)) {
    setSource(new TextDecoder().decode(bytes), base);
    status(`Opened ${file.name}.`);
    return;
  }
  if (bytes.length > 3584) {
    status(`${file.name} is larger than the 3584 bytes of the program area, and was not opened.`);
    return;
  }
  setSource(`; Disassembled from ${file.name}\n` + machine.disassemble(bytes), base);
  status(`Opened the ROM ${file.name} as its disassembly.`);
}

// Opens the player in a new tab and, once its program waits for a choice,
// hands it the ROM as a chosen file.
function playInKorvelle() {
  if (!assembled.ok) {
    status("The source has errors: there is no ROM to play.");
    return null;
  }
  const bytes = assembled.bytes;
  const player = window.open("index.html", "_blank");
  if (!player) {
    status("The browser did not open the player's tab.");
    return null;
  }
  // The player takes the ROM as a chosen file once its script is there.
  const giveUp = performance.now() + 20000;
  const handOver = () => {
    if (player.closed) return;
    if (typeof player.korvellePlay !== "function") {
      if (performance.now() < giveUp) setTimeout(handOver, 100);
      else status("The player's tab did not take the ROM: play the downloaded ROM there instead.");
      return;
    }
    player.korvellePlay(name, bytes);
  };
  handOver();
  return player;
}

// True while the page sets a shared source of its own.
let sharing = false;
async function share() {
  const fragment = await shareFragment(editor.state.doc.toString());
  window.history.replaceState(null, "", fragment);
  const link = $("share-link");
  link.hidden = false;
  link.value = location.href;
  link.select();
  try {
    await navigator.clipboard.writeText(location.href);
    status("The share link is in the address bar and on the clipboard.");
  } catch {
    status("The share link is in the address bar and in the box beside the button.");
  }
  return location.href;
}

function save() {
  try {
    localStorage.setItem(storageKey, JSON.stringify({
      source: editor.state.doc.toString(), name, seed, breakpoints: breakpointLines(),
    }));
  } catch {
    // A browser that keeps no storage (private windows may refuse it)
    // loses only the work in progress across a reload.
  }
}

// ---- pictures ------------------------------------------------------------

function pngBlob() {
  return new Promise((resolve) => $("display").toBlob(resolve, "image/png"));
}

// The last 5 seconds of the run (2,500 instructions), replayed from the
// timeline: a frame for every 20 ms (10 instructions) whose display
// differs from the one before, each shown as long as the machine showed it.
const gifSeconds = 5;
function gifBytes() {
  pause();
  const end = machine.count();
  const start = Math.max(0, end - gifSeconds * 1000 * playRate);
  const every = 10;
  machine.seek(start);
  const frames = [];
  let previous = null;
  for (let at = start; ; at += every) {
    machine.seek(Math.min(at, end));
    const pixels = machine.display();
    if (previous && sameBytes(pixels, previous.small)) previous.delay += 2;
    else {
      previous = { small: pixels, delay: 2 };
      frames.push(previous);
    }
    if (at >= end) break;
  }
  machine.seek(end);
  updateViews();
  const big = frames.map((f) => {
    const pixels = new Uint8Array(256 * 128);
    for (let i = 0; i < pixels.length; i++) pixels[i] = f.small[((i / 256 / 4) | 0) * 64 + ((i % 256) >> 2)];
    return { pixels, delay: f.delay };
  });
  return encodeGif(256, 128, big);
}

// ---- controls ------------------------------------------------------------

$("run").addEventListener("click", () => (running ? pause() : run()));
$("step").addEventListener("click", () => step(1));
$("frame").addEventListener("click", () => stepToFrame());
$("back").addEventListener("click", () => seek(machine.count() - 1));
$("reset").addEventListener("click", () => reset());
$("forget").addEventListener("click", () => {
  machine.clearHolds();
  showKeys();
  updateViews();
});
$("speed").addEventListener("change", () => (speed = $("speed").value));
$("seed").addEventListener("change", () => {
  try {
    setSeed($("seed").value);
  } catch (error) {
    status(`Not a seed: ${error.message}.`);
  }
});
$("timeline").addEventListener("input", () => seek(Number($("timeline").value)));
$("go").addEventListener("click", () => seek(Number($("goto").value)));
$("goto").addEventListener("keydown", (event) => {
  if (event.key === "Enter") seek(Number($("goto").value));
});
$("open").addEventListener("click", () => $("file").click());
$("file").addEventListener("change", () => {
  if ($("file").files.length > 0) openFile($("file").files[0]);
  $("file").value = "";
});
$("download-source").addEventListener("click", () =>
  offer(editor.state.doc.toString(), `${name}.asm`, "text/plain"));
$("download-rom").addEventListener("click", () => {
  if (assembled.ok) offer(assembled.bytes, `${name}.ch8`, "application/octet-stream");
  else status("The source has errors: there is no ROM to download.");
});
$("play").addEventListener("click", () => playInKorvelle());
$("share").addEventListener("click", () => share());
$("png").addEventListener("click", async () => offer(await pngBlob(), `${name}.png`, "image/png"));
$("gif").addEventListener("click", () => offer(gifBytes(), `${name}.gif`, "image/gif"));

for (const key of keypadLayout) {
  const button = document.createElement("button");
  button.textContent = hex(key, 1);
  button.dataset.key = String(key);
  button.setAttribute("aria-label", `Keypad key ${hex(key, 1)}`);
  button.setAttribute("aria-pressed", "false");
  button.addEventListener("pointerdown", () => pressKey(key));
  button.addEventListener("pointerup", () => releaseKey(key));
  button.addEventListener("pointerleave", () => releaseKey(key));
  // From the keyboard, Space or Enter on a keypad button holds it while down.
  button.addEventListener("keydown", (event) => {
    if (event.key === " " || event.key === "Enter") {
      event.preventDefault();
      pressKey(key);
    }
  });
  button.addEventListener("keyup", (event) => {
    if (event.key === " " || event.key === "Enter") releaseKey(key);
  });
  $("keypad").append(button);
}
$("display").addEventListener("keydown", (event) => {
  const key = keyCodes[event.code];
  if (key === undefined) return;
  event.preventDefault();
  pressKey(key);
});
$("display").addEventListener("keyup", (event) => {
  const key = keyCodes[event.code];
  if (key !== undefined) releaseKey(key);
});
$("display").addEventListener("blur", () => {
  for (const key of [...heldKeys]) releaseKey(key);
});

// The bundled games' sources, listed at build time in examples.json.
const examples = await fetch("examples/examples.json").then((r) => r.json(), () => []);
for (const example of examples) {
  const option = document.createElement("option");
  option.value = example;
  option.textContent = example;
  $("example").append(option);
}
$("example").addEventListener("change", async () => {
  const example = $("example").value;
  if (!example) return;
  const text = await fetch(`examples/${example}`).then((r) => r.text());
  setSource(text, example.replace(/\.asm$/, ""));
  status(`Opened the example ${example}.`);
});

// ---- the scripting interface --------------------------------------------

function state() {
  const r = machine.registers();
  const pixels = machine.display();
  const display = [];
  for (let y = 0; y < 32; y++) {
    let row = "";
    for (let x = 0; x < 64; x++) row += pixels[y * 64 + x] !== 0 ? "#" : ".";
    display.push(row);
  }
  return {
    V: Array.from(r.slice(0, 16)), I: r[16], PC: r[17], SP: r[18], DT: r[19],
    stack: Array.from(r.slice(20, 20 + Math.min(r[18], 16))), count: machine.count(), display, running,
  };
}

// "KEYS" as korvelle-run's --hold takes them: hex digits, each held from
// instruction from (counted from 0) until to, or for ever.
// A plan korvelle-run refuses is refused here too, with an Error.
function hold(keys, from, to = -1) {
  to ??= -1;
  const digits = String(keys);
  if (!/^[0-9a-f]+$/i.test(digits)) throw new Error(`hold: the keys are hex digits, not '${digits}'`);
  if (!Number.isInteger(from) || from < 0 || !Number.isInteger(to) || to < -1)
    throw new Error(`hold: from is an instruction count, and to one too or -1, not ${from} and ${to}`);
  if (to !== -1 && to <= from)
    throw new Error(`hold: ${digits}@${from}-${to} holds nothing: to is the first instruction without the keys, so it must be above from`);
  for (const digit of digits) machine.addHold(parseInt(digit, 16), from, to);
  showKeys();
  updateViews();
}

window.korvelleWorkbench = {
  setSource: (text, fileName) => setSource(text, fileName),
  source: () => editor.state.doc.toString(),
  diagnostics: () => assembleText(editor.state.doc.toString()).diagnostics,
  shownDiagnostics,
  rom: () => Array.from(assembleText(editor.state.doc.toString()).bytes),
  setSeed,
  hold,
  clearHolds: () => (machine.clearHolds(), showKeys(), updateViews()),
  reset,
  step: (n = 1) => step(n),
  stepToFrame,
  run: (until) => run(until),
  pause,
  seek,
  setSpeed: (value) => ($("speed").value = speed = value),
  setBreakpoint: (line) => placeBreakpoint(line, true),
  clearBreakpoint: (line) => placeBreakpoint(line, false),
  breakpoints: () => breakpointLines(),
  state,
  runnerText: () => machine.runnerText(),
  runnerCommand,
  pcLine: () => shownPcLine,
  shareLink: share,
  png: pngBlob,
  gif: gifBytes,
  openFile,
  play: playInKorvelle,
};

// ---- start ---------------------------------------------------------------

async function startingSource() {
  const shared = await sourceOfFragment(location.hash);
  if (shared !== null) return { source: shared, name: "shared" };
  try {
    const kept = JSON.parse(localStorage.getItem(storageKey) || "null");
    if (kept && typeof kept.source === "string") return kept;
  } catch {
    // Nothing usable kept: start from an example.
  }
  const first = examples.includes("pong.asm") ? "pong.asm" : examples[0];
  if (!first) return { source: "", name: "untitled" };
  return { source: await fetch(`examples/${first}`).then((r) => r.text()), name: first.replace(/\.asm$/, "") };
}

const start = await startingSource();
sharing = true;
if (Number.isInteger(start.seed)) {
  seed = start.seed >>> 0;
  $("seed").value = String(seed);
  machine.setSeed(seed);
}
setSource(start.source, start.name || "untitled");
for (const line of start.breakpoints || []) placeBreakpoint(line, true);
sharing = false;
showKeys();
document.body.dataset.ready = "true";
