// The sprite editor: the bytes under the cursor (the run of DB lines it
// stands in) or, elsewhere, the sprite at I, drawn as rows of 8 pixels. A
// click on a pixel toggles it and writes the byte back into its DB line,
// in the number form that line wrote it in.
import { StateEffect } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { reassemble } from "./editor.js";
import { $, hex, status } from "./state.js";

const programStart = 0x200;
// The most rows shown: a DXYN draws at most 15, a long table is cut here.
const mostRows = 32;
const spriteRows = 15;

const dataLine = /^(\s*(?:[A-Za-z_.][A-Za-z0-9_.]*\s*:)?\s*)(db)(\b.*)$/i;

// The places of the last assembly's DB lines, in address order.
function dataPlaces(page) {
  const doc = page.editor.state.doc;
  return page.assembled.places
    .filter((p) => p.line <= doc.lines && dataLine.test(doc.line(p.line).text))
    .sort((a, b) => a.address - b.address);
}

// The run of DB lines, back to back in memory, around the place at index.
function runAround(places, index) {
  let first = index;
  let last = index;
  while (first > 0 && places[first - 1].address + places[first - 1].length === places[first].address) first--;
  while (last + 1 < places.length && places[last].address + places[last].length === places[last + 1].address) last++;
  return { from: places[first].address, to: places[last].address + places[last].length };
}

// What the editor shows: { what, from, rows, bytes, editable } (bytes from
// the ROM when they are the source's, else from the machine's memory).
export function spriteShown(page, at) {
  const assembled = page.assembled;
  if (assembled.ok) {
    const places = dataPlaces(page);
    const state = page.editor.state;
    const cursorLine = state.doc.lineAt(state.selection.main.head).number;
    const under = places.findIndex((p) => p.line === cursorLine);
    const romBytes = (from, to) => Array.from(assembled.bytes.slice(from - programStart, to - programStart));
    if (under >= 0) {
      const { from, to } = runAround(places, under);
      const end = Math.min(to, from + mostRows);
      return { what: `The DB lines at 0x${hex(from, 3)}`, from, bytes: romBytes(from, end), editable: true };
    }
    const index = at.index;
    const holding = places.findIndex((p) => p.address <= index && index < p.address + p.length);
    if (holding >= 0) {
      const { to } = runAround(places, holding);
      const end = Math.min(to, index + spriteRows);
      return { what: `The sprite at I = 0x${hex(index, 3)}, from its DB lines`, from: index, bytes: romBytes(index, end), editable: true };
    }
  }
  const index = at.index;
  const bytes = [];
  for (let a = index; a < Math.min(4096, index + spriteRows); a++) bytes.push(at.memory[a]);
  return {
    what: `The sprite at I = 0x${hex(index, 3)} (${assembled.ok ? "not from DB lines" : "the source has errors"}: shown, not editable)`,
    from: index, bytes, editable: false,
  };
}

// The operands of a DB line: [{ from, to, text }] by offset in the line.
function operandsOf(text) {
  const match = text.match(dataLine);
  if (!match) return [];
  const start = match[1].length + match[2].length;
  const comment = text.indexOf(";", start);
  const body = text.slice(start, comment < 0 ? text.length : comment);
  const operands = [];
  let offset = start;
  for (const part of body.split(",")) {
    const lead = part.length - part.trimStart().length;
    operands.push({ from: offset + lead, to: offset + part.trimEnd().length, text: part.trim() });
    offset += part.length + 1;
  }
  return operands;
}

// value in the form the operand was written: 0b with 8 digits, 0x with 2
// (in the case of the letters written), decimal; a name or a sum becomes
// binary, the form that shows pixels.
export function writtenLike(written, value) {
  if (/^0x/i.test(written)) {
    const digits = hex(value, 2);
    return written.slice(0, 2) + (/[a-f]/.test(written) ? digits.toLowerCase() : digits);
  }
  if (/^[0-9]+$/.test(written)) return String(value);
  return (/^0B/.test(written) ? "0B" : "0b") + value.toString(2).padStart(8, "0");
}

// The byte at address written into its DB line; false when no DB line
// made it.
export function writeByte(page, address, value) {
  const place = dataPlaces(page).find((p) => p.address <= address && address < p.address + p.length);
  if (!place) return false;
  const doc = page.editor.state.doc;
  const line = doc.line(place.line);
  const operands = operandsOf(line.text);
  const operand = operands[address - place.address];
  if (operands.length !== place.length || !operand) return false;
  page.editor.dispatch({
    changes: { from: line.from + operand.from, to: line.from + operand.to, insert: writtenLike(operand.text, value) },
    userEvent: "input.sprite",
  });
  reassemble(page);
  return true;
}

let shownKey = "";
function drawSprite(page, at) {
  const shown = spriteShown(page, at);
  const key = JSON.stringify(shown);
  if (key === shownKey) return;
  shownKey = key;
  $("sprite-editor-what").textContent = `${shown.what}${shown.editable ? ": a click toggles a pixel" : ""}.`;
  const rows = shown.bytes.map((byte, r) => {
    const address = shown.from + r;
    const row = document.createElement("div");
    row.className = "sprite-row";
    const label = document.createElement("span");
    label.textContent = `${hex(address, 3)} ${hex(byte, 2)}`;
    row.append(label);
    for (let bit = 7; bit >= 0; bit--) {
      const on = ((byte >> bit) & 1) === 1;
      const pixel = document.createElement("button");
      pixel.className = "pixel";
      pixel.disabled = !shown.editable;
      pixel.setAttribute("aria-pressed", on ? "true" : "false");
      pixel.setAttribute("aria-label", `0x${hex(address, 3)}, pixel ${7 - bit}`);
      pixel.addEventListener("click", () => {
        if (!writeByte(page, address, byte ^ (1 << bit))) status(page, `The byte at 0x${hex(address, 3)} could not be written back into its DB line.`);
      });
      row.append(pixel);
    }
    return row;
  });
  // A pixel toggled by the keyboard keeps the focus across the redraw.
  const focused = $("sprite-editor").contains(document.activeElement) ? document.activeElement.getAttribute("aria-label") : null;
  $("sprite-editor").replaceChildren(...rows);
  if (focused) $("sprite-editor").querySelector(`[aria-label="${focused}"]`)?.focus();
}

export function setUpSpriteEditor(page) {
  const redraw = () => drawSprite(page, { index: page.machine.registers()[16], memory: page.machine.memory() });
  page.hooks.views.push(drawSprite);
  page.hooks.assembled.push(redraw);
  // A move of the cursor (not a change of the text, which waits for its
  // assembly) shows the bytes it now stands in.
  page.editor.dispatch({
    effects: StateEffect.appendConfig.of(EditorView.updateListener.of((update) => {
      if (update.selectionSet && !update.docChanged) redraw();
    })),
  });
}
