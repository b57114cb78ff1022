// Breakpoints: kept by the editor on their lines (so they move as the text
// changes), and handed to the machine at the addresses of those lines in
// the ROM loaded.
import { breakpointLines as linesOf, toggleBreakpoint } from "./editor_fields.js";
import { scheduleSave } from "./store.js";

export const breakpointLines = (page) => linesOf(page.editor.state);

// The machine's breakpoints, from the editor's lines and the ROM loaded.
export function applyBreakpoints(page) {
  const m = page.machine;
  m.clearBreakpoints();
  const lines = new Set(breakpointLines(page));
  for (const place of page.loaded.places) {
    if (lines.has(place.line)) m.setBreakpoint(place.address, true);
  }
}

// A breakpoint stands on a line that made bytes; one asked for on another
// line (a label, a comment) goes to the next line that did. Returns the
// line it stands on (or stood on), or 0 when none follows.
export function placeBreakpoint(page, line, on) {
  const editor = page.editor;
  const places = page.assembled.ok ? page.assembled.places : page.loaded.places;
  const place = on ? places.find((p) => p.line >= line) : { line };
  if (!place || place.line > editor.state.doc.lines) return 0;
  editor.dispatch({ effects: toggleBreakpoint.of({ pos: editor.state.doc.line(place.line).from, on }) });
  applyBreakpoints(page);
  scheduleSave(page);
  return place.line;
}

export function toggleAtLine(page, line) {
  return placeBreakpoint(page, line, !breakpointLines(page).includes(line));
}

export function clearAllBreakpoints(page) {
  const editor = page.editor;
  editor.dispatch({
    effects: breakpointLines(page).map((line) => toggleBreakpoint.of({ pos: editor.state.doc.line(line).from, on: false })),
  });
  applyBreakpoints(page);
}
