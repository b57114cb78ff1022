// The list of the program's labels and constants, from the assembly's own
// symbols: each with its value, its address's line, and the ways to go
// there: its definition in the editor, the address in the memory and the
// disassembly, and a breakpoint at the instruction a label stands for.
import { EditorSelection, StateEffect } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { breakpoints } from "./editor_fields.js";
import { breakpointLines, placeBreakpoint } from "./breakpoints.js";
import { $, hex, status } from "./state.js";
import { updateViews } from "./views.js";

// The line that made bytes at address in the last assembly, or null: the
// one a breakpoint there stands on.
const placeAt = (page, address) => page.assembled.places.find((p) => p.address === address) ?? null;

// The definition's line selected and in view, the editor focused.
export function goToLine(page, line) {
  const editor = page.editor;
  const at = editor.state.doc.line(Math.min(Math.max(line, 1), editor.state.doc.lines)).from;
  editor.dispatch({ selection: EditorSelection.cursor(at), effects: EditorView.scrollIntoView(at, { y: "center" }) });
  editor.focus();
}

// The memory and the disassembly centred on address until the machine moves.
export function lookAt(page, address) {
  page.lookAt = { address, count: page.machine.count() };
  status(page, `Memory and disassembly at 0x${hex(address, 3)}.`);
  updateViews(page);
}

// A breakpoint set or cleared on the line that made bytes at address.
export function toggleBreakpointAt(page, address) {
  const place = placeAt(page, address);
  if (!place) return 0;
  const on = !breakpointLines(page).includes(place.line);
  placeBreakpoint(page, place.line, on);
  drawSymbols(page);
  return place.line;
}

const button = (text, label, act) => {
  const b = document.createElement("button");
  b.textContent = text;
  b.setAttribute("aria-label", label);
  b.addEventListener("click", act);
  return b;
};

export function drawSymbols(page) {
  const body = $("symbols").tBodies[0];
  const symbols = page.assembled.symbols ?? [];
  const lines = new Set(breakpointLines(page));
  const rows = symbols.map((symbol) => {
    const row = document.createElement("tr");
    row.dataset.name = symbol.name;
    const name = document.createElement("td");
    name.append(button(symbol.name, `${symbol.name}: go to its definition, line ${symbol.line}`, () => goToLine(page, symbol.line)));
    const cells = [name];
    for (const text of [symbol.kind, `0x${hex(symbol.value & 0xffff, 3)}`, String(symbol.value), String(symbol.line)]) {
      const cell = document.createElement("td");
      cell.textContent = text;
      cells.push(cell);
    }
    const ways = document.createElement("td");
    if (symbol.value >= 0 && symbol.value < 4096)
      ways.append(button("Memory", `${symbol.name}: show 0x${hex(symbol.value, 3)} in the memory and the disassembly`, () => lookAt(page, symbol.value)));
    const place = placeAt(page, symbol.value);
    if (place) {
      const b = button("Breakpoint", `${symbol.name}: breakpoint at 0x${hex(symbol.value, 3)}, line ${place.line}`,
        () => toggleBreakpointAt(page, symbol.value));
      b.setAttribute("aria-pressed", lines.has(place.line) ? "true" : "false");
      ways.append(" ", b);
    }
    cells.push(ways);
    row.append(...cells);
    return row;
  });
  body.replaceChildren(...rows);
  $("symbols-none").hidden = symbols.length > 0;
}

export function setUpSymbolList(page) {
  page.hooks.assembled.push(drawSymbols);
  // A breakpoint set or cleared in the gutter shows on its row at once.
  page.editor.dispatch({
    effects: StateEffect.appendConfig.of(EditorView.updateListener.of((update) => {
      if (update.startState.field(breakpoints) !== update.state.field(breakpoints)) drawSymbols(page);
    })),
  });
}
