// The machine's views: the display, registers, stack, count and timeline,
// PC's line in the editor, the disassembly around PC, the sprite at I, the
// memory, the keys recorded, the command line of the run, and the status
// in words. One redraw reads the machine's state once, so that every view
// shows the same moment.
import { EditorView } from "@codemirror/view";
import { setPcLine } from "./editor_fields.js";
import { $, hex } from "./state.js";

const escapeHtml = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

// The machine at this moment, read once.
export function snapshotOf(page) {
  const m = page.machine;
  const r = m.registers();
  return {
    r, pc: r[17], index: r[16], count: m.count(), furthest: m.furthest(), memory: m.memory(), display: m.display(),
  };
}

export function drawDisplay(pixels, context) {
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

// The source line of an address in the ROM loaded, or null.
export function lineOf(page, address) {
  const place = page.loaded.places.find((p) => p.address === address);
  return place ? place.line : null;
}

// Where the machine stands, in words: "instruction 1,547, PC 0x22A, line 41".
export function whereText(page, at) {
  const line = lineOf(page, at.pc);
  return `instruction ${at.count}, PC 0x${hex(at.pc, 3)}${line !== null ? `, line ${line}` : ""}`;
}

// The state in words: running at what pace, stopped by what, paused where.
function stateText(page, at) {
  if (page.replay) {
    const { from, target } = page.replay;
    const done = Math.floor(((at.count - from) / Math.max(target - from, 1)) * 100);
    return `Working out the run again with the changed keys: ${done}% (${at.count} of ${target}); Cancel stops it there.`;
  }
  if (page.running)
    return page.speed === "fast" ? `Running at Fast, ${whereText(page, at)}.` : `Running at Play (500 instructions a second), ${whereText(page, at)}.`;
  if (page.stoppedBy) return `${page.stoppedBy}.`;
  return `Paused at ${whereText(page, at)}.`;
}

// Everything, from one reading of the machine.
export function updateViews(page) {
  const at = snapshotOf(page);
  const { r, pc, count } = at;
  drawDisplay(at.display, $("display").getContext("2d"));
  const cells = [];
  for (let i = 0; i < 16; i += 4) {
    cells.push("<tr>" + [0, 1, 2, 3].map((k) => `<th>V${hex(i + k, 1)}</th><td>${hex(r[i + k], 2)}</td>`).join("") + "</tr>");
  }
  cells.push(`<tr><th>I</th><td>${hex(r[16], 4)}</td><th>PC</th><td>${hex(pc, 4)}</td>` +
    `<th>SP</th><td>${hex(r[18], 1)}</td><th>DT</th><td>${hex(r[19], 2)}</td></tr>`);
  cells.push(`<tr><th>Count</th><td colspan="7">${count} of ${at.furthest}</td></tr>`);
  $("registers").tBodies[0].innerHTML = cells.join("");
  const stack = [];
  for (let i = 0; i < r[18]; i++) stack.push(`${i}: ${hex(r[20 + i], 4)}`);
  $("stack").textContent = stack.length > 0 ? stack.join("  ") : "(empty)";
  const timeline = $("timeline");
  timeline.max = String(at.furthest);
  timeline.value = String(count);
  if (document.activeElement !== $("goto")) $("goto").value = String(count);
  markPcLine(page, pc);
  $("command").textContent = runnerCommand(page, count);
  showDisassembly(page, at);
  showMemory(page, at);
  showSprite(at);
  showKeys(page);
  $("state").textContent = stateText(page, at);
  $("cancel").hidden = !page.replay;
  $("run").textContent = page.running ? "Pause" : "Run";
  $("run").setAttribute("aria-pressed", page.running ? "true" : "false");
  for (const draw of page.hooks.views) draw(page, at);
}

// The address the memory and the disassembly centre on: one asked for at
// this count, else PC.
function lookedAt(page, { count }) {
  return page.lookAt !== null && page.lookAt.count === count ? page.lookAt.address : null;
}

// The 15 bytes from I, the most a DXYN draws, as the rows of a sprite.
function showSprite({ memory, index }) {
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

function showDisassembly(page, at) {
  const { pc, memory } = at;
  const look = lookedAt(page, at);
  const lines = [];
  const start = Math.max(0, (look ?? pc) - 16);
  for (let address = start; address < Math.min(4096, start + 34); address += 2) {
    const text = page.machine.disassembleWord(address);
    const line = `${address === pc ? ">" : " "} ${hex(address, 3)}  ${hex(memory[address], 2)}${hex(memory[address + 1] ?? 0, 2)}  ${text}`;
    const mark = address === pc ? "pc" : address === look ? "look" : "";
    lines.push(mark ? `<span class="${mark}">${escapeHtml(line)}</span>` : escapeHtml(line));
  }
  const html = lines.join("\n");
  if ($("disassembly").dataset.shown !== html) {
    $("disassembly").innerHTML = html;
    $("disassembly").dataset.shown = html;
  }
}

// The 256 rows of memory, each redrawn only when what it shows has changed:
// a seek or a step changes a few rows, and the view keeps up at once.
const memoryRows = [];
function showMemory(page, at) {
  const { memory, index, pc } = at;
  const look = lookedAt(page, at);
  const view = $("memory");
  if (memoryRows.length === 0) {
    for (let row = 0; row < 256; row++) memoryRows.push(view.appendChild(document.createElement("div")));
  }
  const before = page.memoryBefore;
  for (let row = 0; row < 256; row++) {
    let text = hex(row * 16, 3) + " ";
    for (let i = row * 16; i < row * 16 + 16; i++) {
      const classes = [];
      if (i === pc || i === pc + 1) classes.push("pc");
      if (i === index) classes.push("index");
      if (i === look) classes.push("look");
      if (memory[i] !== before[i]) classes.push("changed");
      const cell = hex(memory[i], 2);
      text += " " + (classes.length > 0 ? `<span class="${classes.join(" ")}">${cell}</span>` : cell);
    }
    if (memoryRows[row].dataset.shown !== text) {
      memoryRows[row].innerHTML = text;
      memoryRows[row].dataset.shown = text;
    }
  }
  // Paused, the view keeps PC's row (or the address looked at) in sight.
  if (!page.running) {
    const rowHeight = view.scrollHeight / 256;
    const top = ((look ?? pc) >> 4) * rowHeight;
    if (top < view.scrollTop || top + rowHeight > view.scrollTop + view.clientHeight)
      view.scrollTop = Math.max(0, top - view.clientHeight / 2);
  }
}

export const holdText = ([key, from, to]) => `${hex(key, 1)}@${from}${to >= 0 ? `-${to}` : ""}`;

// The korvelle-run command that ends where the page stands now, with the
// ROM downloaded under the file's name.
export function runnerCommand(page, count = page.machine.count()) {
  const args = [`${page.name}.ch8`, "--steps", String(count), "--seed", String(page.seed)];
  for (const hold of page.machine.holds()) args.push("--hold", holdText(hold));
  return ["korvelle-run", ...args.map((a) => (/^[\w.@+-]+$/.test(a) ? a : `'${a.replace(/'/g, "'\\''")}'`)),
    "--registers"].join(" ");
}

function showKeys(page) {
  for (const button of $("keypad").children) {
    button.setAttribute("aria-pressed", page.heldKeys.has(Number(button.dataset.key)) ? "true" : "false");
  }
  $("display").classList.toggle("held", page.heldKeys.size > 0);
  const holds = page.machine.holds();
  $("holds").textContent = holds.length === 0 ? "No keys recorded." : "Keys recorded: " + holds.map(holdText).join(" ");
}

// PC's line marked in the editor; scrolled into view when paused.
function markPcLine(page, pc) {
  const editor = page.editor;
  const found = lineOf(page, pc);
  const line = found !== null && found <= editor.state.doc.lines ? found : null;
  if (line === page.shownPcLine) return;
  page.shownPcLine = line;
  const pos = line === null ? null : editor.state.doc.line(line).from;
  editor.dispatch({ effects: setPcLine.of(pos) });
  // The mark is set at once; scrolling a far line into view costs the
  // editor a layout of its own, so it waits for the next frame, and only
  // the last of several moves in one frame is scrolled to.
  cancelAnimationFrame(page.pcScroll);
  if (pos === null || page.running) return;
  page.pcScroll = requestAnimationFrame(() => {
    if (page.shownPcLine !== null && page.shownPcLine <= editor.state.doc.lines) {
      editor.dispatch({ effects: EditorView.scrollIntoView(editor.state.doc.line(page.shownPcLine).from, { y: "nearest" }) });
    }
  });
}
