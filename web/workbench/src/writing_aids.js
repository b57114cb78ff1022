// Aids while writing: a hover on a mnemonic tells what each of its forms
// does on this machine, from the instruction table the assembler and the
// disassembler share; completion offers the mnemonics where a statement
// starts, and the registers, labels and constants after it, from the last
// assembly's symbols.
import { autocompletion } from "@codemirror/autocomplete";
import { StateEffect } from "@codemirror/state";
import { EditorView, hoverTooltip } from "@codemirror/view";
import { registerNames } from "./run_back.js";

const wordPattern = /[A-Za-z_.][A-Za-z0-9_.]*/g;

// The word around pos on its line: { from, to, text }, or null.
function wordAt(state, pos) {
  const line = state.doc.lineAt(pos);
  for (const match of line.text.matchAll(wordPattern)) {
    const from = line.from + match.index;
    if (from <= pos && pos <= from + match[0].length) return { from, to: from + match[0].length, text: match[0] };
  }
  return null;
}

// Whether a word starting at from is where a statement's mnemonic goes:
// first on its line, or after a label's colon; not in a comment.
function startsStatement(state, from) {
  const line = state.doc.lineAt(from);
  const before = line.text.slice(0, from - line.from);
  return /^\s*([A-Za-z_.][A-Za-z0-9_.]*\s*:\s*)?$/.test(before);
}

// The forms of a mnemonic as the hover shows them.
export function describeForms(forms) {
  const box = document.createElement("div");
  box.className = "cm-mnemonic-help";
  for (const form of forms) {
    const item = document.createElement("p");
    const head = document.createElement("strong");
    head.textContent = `${form.mnemonic}${form.operands ? " " + form.operands : ""}`;
    const word = document.createElement("code");
    word.textContent = form.word;
    item.append(head, " (", word, "): ", form.description);
    box.append(item);
  }
  return box;
}

function mnemonicHover(page) {
  return hoverTooltip((view, pos) => {
    const word = wordAt(view.state, pos);
    if (!word || !startsStatement(view.state, word.from)) return null;
    const forms = page.machine.describe(word.text);
    if (forms.length === 0) return null;
    return { pos: word.from, end: word.to, above: true, create: () => ({ dom: describeForms(forms) }) };
  });
}

// The registers and operand names an operand may be, as the assembler
// takes them.
const operandNames = [...registerNames, "[I]", "K", "F", "B"];

// A name offered in the case the writer types: a word typed in lower case
// gets the mnemonic or register in lower case.
const inCase = (name, typed) => (typed !== "" && typed === typed.toLowerCase() ? name.toLowerCase() : name);

function completions(page) {
  return (context) => {
    const typed = context.matchBefore(/\[?[A-Za-z_.][A-Za-z0-9_.]*\]?$|\[$/);
    if (!typed && !context.explicit) return null;
    const from = typed ? typed.from : context.pos;
    const text = typed ? typed.text : "";
    const state = context.state;
    const line = state.doc.lineAt(context.pos);
    if (line.text.slice(0, context.pos - line.from).includes(";")) return null;
    if (startsStatement(state, from)) {
      const seen = new Map();
      for (const form of page.machine.instructions()) {
        const forms = seen.get(form.mnemonic) ?? [];
        forms.push(form);
        seen.set(form.mnemonic, forms);
      }
      const options = [...seen].map(([mnemonic, forms]) => ({
        label: inCase(mnemonic, text), type: "keyword",
        detail: forms.map((f) => f.operands).filter(Boolean).join(" | "),
        info: () => describeForms(forms),
      }));
      options.push({ label: inCase("DB", text), type: "keyword", detail: "value, …", info: "Data bytes, one for each value." });
      return { from, options, validFor: /^[A-Za-z_.]*$/ };
    }
    const symbols = page.assembled.symbols ?? [];
    const options = [
      ...operandNames.map((name) => ({ label: inCase(name, text), type: "variable", detail: "register" })),
      ...symbols.map((s) => ({
        label: s.name, type: s.kind === "label" ? "function" : "constant",
        detail: `${s.kind} = 0x${s.value.toString(16).toUpperCase()}, line ${s.line}`,
      })),
    ];
    return { from, options, validFor: /^\[?[A-Za-z0-9_.]*\]?$/ };
  };
}

export function setUpWritingAids(page) {
  page.editor.dispatch({
    effects: StateEffect.appendConfig.of([
      mnemonicHover(page),
      // A list short enough to need no scrolling box of its own, which the
      // keyboard could not reach: the editor's arrow keys move in it.
      autocompletion({ override: [completions(page)], icons: false, maxRenderedOptions: 12 }),
      EditorView.theme({
        ".cm-mnemonic-help p": { margin: "0.2em 0", maxWidth: "36em" },
        "& .cm-tooltip.cm-tooltip-autocomplete > ul": { maxHeight: "none", overflowY: "visible" },
      }),
    ]),
  });
}
