// The highlighting of Korvelle's assembly language: mnemonics, registers,
// numbers, labels, constants' names and comments, token by token.
import { HighlightStyle, StreamLanguage, syntaxHighlighting } from "@codemirror/language";
import { tags } from "@lezer/highlight";

const mnemonics = new Set(["ADD", "AND", "CALL", "CLS", "DRW", "JP", "LD", "OR", "RET", "RND", "SE", "SHL",
  "SHR", "SKNP", "SKP", "SNE", "SUB", "SUBN", "XOR", "DB", "EQU"]);
const registers = /^(V[0-9A-F]|I|DT|ST|K|F|B|\[I\])$/i;

const assembly = StreamLanguage.define({
  name: "korvelle-asm",
  startState: () => ({ lineStart: true }),
  token(stream, state) {
    if (stream.sol()) state.lineStart = true;
    if (stream.eatSpace()) return null;
    if (stream.peek() === ";") {
      stream.skipToEnd();
      return "comment";
    }
    if (stream.match(/^(0x[0-9a-f]+|0b[01]+|[0-9]+)\b/i)) return "number";
    if (stream.match(/^\[I\]/i)) return "variableName.special";
    const word = stream.match(/^[A-Za-z_.][A-Za-z0-9_.]*/);
    if (word) {
      const first = state.lineStart;
      state.lineStart = false;
      if (first && stream.peek() === ":") return "labelName";
      if (mnemonics.has(word[0].toUpperCase())) return "keyword";
      if (registers.test(word[0])) return "variableName.special";
      // A name that starts a line and is not a mnemonic is a constant's.
      return first ? "variableName.definition" : "variableName";
    }
    stream.next();
    state.lineStart = false;
    return "punctuation";
  },
  languageData: { commentTokens: { line: ";" } },
});

// The colours are the page's (workbench.html), one set for a dark ground
// and one for a light one, each keeping a contrast of at least 4.5:1.
const style = HighlightStyle.define([
  { tag: tags.comment, color: "var(--hl-comment)", fontStyle: "italic" },
  { tag: tags.keyword, color: "var(--hl-keyword)", fontWeight: "bold" },
  { tag: tags.special(tags.variableName), color: "var(--hl-register)" },
  { tag: tags.number, color: "var(--hl-number)" },
  { tag: tags.labelName, color: "var(--hl-label)" },
  { tag: tags.definition(tags.variableName), color: "var(--hl-label)" },
  { tag: tags.variableName, color: "var(--hl-name)" },
  { tag: tags.punctuation, color: "var(--hl-punctuation)" },
]);

export const assemblyLanguage = [assembly, syntaxHighlighting(style)];
