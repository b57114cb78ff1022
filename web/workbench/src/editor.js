// The editor: CodeMirror with the assembly's highlighting, the breakpoint
// gutter and F9, PC's line, and korvelle-asm's diagnostics. One debounced
// update after the text changes assembles it, shows the diagnostics, loads
// the ROM when the run has not begun, and saves the work.
import { EditorView, keymap, lineNumbers, gutter, highlightActiveLine } from "@codemirror/view";
import { EditorState } from "@codemirror/state";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { forEachDiagnostic, lintGutter, setDiagnostics } from "@codemirror/lint";
import { assemblyLanguage } from "./language.js";
import { breakpointMarker, breakpoints, pcLine } from "./editor_fields.js";
import { clearAllBreakpoints, toggleAtLine } from "./breakpoints.js";
import { assembledAgain, loadAssembled, stopAll } from "./run.js";
import { scheduleSave } from "./store.js";
import { $ } from "./state.js";

// How long the text rests before it is assembled.
const assembleDelay = 250;

// A diagnostic's column counts bytes of the line; the editor counts UTF-16
// units.
function positionOf(doc, line, column) {
  const text = doc.line(Math.min(Math.max(line, 1), doc.lines));
  const bytes = new TextEncoder().encode(text.text).slice(0, Math.max(column - 1, 0));
  return text.from + Math.min(new TextDecoder().decode(bytes).length, text.length);
}

export const assembleText = (page, text) => page.machine.assemble(text, page.name + ".asm");

// Assembles the editor's text now: the diagnostics shown, the machine told.
export function reassemble(page) {
  clearTimeout(page.assembleTimer);
  page.assembleTimer = 0;
  const editor = page.editor;
  const doc = editor.state.doc;
  const assembled = (page.assembled = assembleText(page, doc.toString()));
  $("messages").textContent = assembled.text || (assembled.ok ? `${assembled.bytes.length} bytes, no messages` : "");
  editor.dispatch(setDiagnostics(editor.state, assembled.diagnostics.map((d) => {
    const from = positionOf(doc, d.line, d.column);
    const line = doc.line(Math.min(Math.max(d.line, 1), doc.lines));
    return { from, to: Math.max(from, Math.min(from + 1, line.to)), severity: d.severity, message: d.message };
  })));
  assembledAgain(page);
  for (const after of page.hooks.assembled) after(page);
}

// A change of the text waiting for its assembly is done now: for the
// scripting interface, which reads the assembly at once.
export function assemblePending(page) {
  if (page.assembleTimer) reassemble(page);
}

// The diagnostics as the editor shows them, by line and (byte) column.
export function shownDiagnostics(page) {
  const shown = [];
  const state = page.editor.state;
  forEachDiagnostic(state, (d, from) => {
    const line = state.doc.lineAt(from);
    const column = new TextEncoder().encode(state.doc.sliceString(line.from, from)).length + 1;
    shown.push({ severity: d.severity, line: line.number, column, message: d.message });
  });
  return shown;
}

export function createEditor(page) {
  const breakpointGutter = gutter({
    class: "cm-breakpoint-gutter",
    markers: (view) => view.state.field(breakpoints),
    initialSpacer: () => breakpointMarker,
    domEventHandlers: {
      mousedown(view, block) {
        toggleAtLine(page, view.state.doc.lineAt(block.from).number);
        return true;
      },
    },
  });
  page.editor = new EditorView({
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
          { key: "F9", run: (view) => (toggleAtLine(page, view.state.doc.lineAt(view.state.selection.main.head).number), true) },
          ...defaultKeymap,
          ...historyKeymap,
        ]),
        // tabindex: the editor's text is the focusable part of its scrolling
        // box, for the tools that do not count contenteditable as such.
        EditorView.contentAttributes.of({ "aria-label": "Assembly source", tabindex: "0" }),
        EditorView.updateListener.of((update) => {
          if (!update.docChanged) return;
          clearTimeout(page.assembleTimer);
          page.assembleTimer = setTimeout(() => reassemble(page), assembleDelay);
          scheduleSave(page);
        }),
        EditorView.theme({ "&": { fontSize: "13px" }, ".cm-content": { fontFamily: "monospace" } }),
      ],
    }),
  });
}

// A new source is a new program: the keys recorded for the old one and its
// breakpoints go. (Reset keeps the keys, so that an edited program replays
// the same keys.)
export function setSource(page, text, name) {
  stopAll(page);
  if (name) page.name = name;
  page.machine.clearHoldsBack();
  clearAllBreakpoints(page);
  page.editor.dispatch({ changes: { from: 0, to: page.editor.state.doc.length, insert: text } });
  reassemble(page);
  if (page.assembled.ok) loadAssembled(page);
  scheduleSave(page);
}
