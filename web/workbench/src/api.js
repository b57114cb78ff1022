// window.korvelleWorkbench: the page's controls for scripts and tests. Every
// function checks its arguments by the rules of korvelle-run's options
// (checks.js) and throws an Error that says what it takes; counts are
// exact up to 2^53.
import * as checks from "./checks.js";
import { assemblePending, assembleText, setSource, shownDiagnostics } from "./editor.js";
import { breakpointLines, placeBreakpoint } from "./breakpoints.js";
import { keptNames, openFile, playInKorvelle, share } from "./files.js";
import { gifBytes, pngBlob } from "./pictures.js";
import { changeHolds, endReplay, pause, reset, run, seek, step, stepToFrame } from "./run.js";
import { runnerCommand } from "./views.js";
import { setSeed, setSpeed } from "./controls.js";
import { backTarget, runBack } from "./run_back.js";
import { addWatch, watchValues } from "./watch.js";

function state(page) {
  const m = page.machine;
  const r = m.registers();
  const pixels = m.display();
  const display = [];
  for (let y = 0; y < 32; y++) {
    let row = "";
    for (let x = 0; x < 64; x++) row += pixels[y * 64 + x] !== 0 ? "#" : ".";
    display.push(row);
  }
  return {
    V: Array.from(r.slice(0, 16)), I: r[16], PC: r[17], SP: r[18], DT: r[19],
    stack: Array.from(r.slice(20, 20 + Math.min(r[18], 16))), count: m.count(), furthest: m.furthest(), display,
    running: page.running, replaying: page.replay !== null,
  };
}

// "KEYS" as korvelle-run's --hold takes them: hex digits, each held from
// instruction from (counted from 0) until to, or for ever when to is left
// out (or -1, as holds() gives it). A plan korvelle-run refuses is refused
// here too.
function hold(page, keys, from, to) {
  const digits = checks.keys(keys);
  const start = checks.count(from, "hold: from");
  const end = to === undefined || to === null || to === -1 ? -1 : checks.count(to, "hold: to (left out or -1: never released)");
  if (end !== -1 && end <= start)
    throw new Error(`hold: ${keys}@${start}-${end} holds nothing: to is the first instruction without the keys, so it must be above from`);
  changeHolds(page, () => {
    for (const key of digits) page.machine.addHoldBack(key, start, end);
  });
}

const lineNumber = (page, line, what) => {
  const lines = page.editor.state.doc.lines;
  if (!Number.isInteger(line) || line < 1 || line > lines)
    throw new Error(`${what} takes a line number from 1 to ${lines}, not ${checks.described(line)}`);
  return line;
};

function noArguments(name, args) {
  if (args.length > 0) throw new Error(`${name} takes no arguments`);
}

export function installApi(page) {
  // f with no arguments, refusing any given.
  const plain = (name, f) => (...args) => (noArguments(name, args), f());
  window.korvelleWorkbench = {
    setSource: (text, name) => {
      checks.text(text, "setSource: the source");
      if (text.length > 1024 * 1024) throw new Error("setSource: the source is at most 1 MiB of text");
      setSource(page, text, name === undefined ? undefined : checks.fileName(name, "setSource: the file's name"));
    },
    source: plain("source", () => page.editor.state.doc.toString()),
    diagnostics: plain("diagnostics", () => (assemblePending(page), page.assembled.diagnostics)),
    shownDiagnostics: plain("shownDiagnostics", () => (assemblePending(page), shownDiagnostics(page))),
    rom: plain("rom", () => Array.from(assembleText(page, page.editor.state.doc.toString()).bytes)),
    setSeed: (value) => setSeed(page, checks.seed(value)),
    hold: (keys, from, to) => hold(page, keys, from, to),
    clearHolds: plain("clearHolds", () => changeHolds(page, () => page.machine.clearHoldsBack())),
    reset: plain("reset", () => reset(page)),
    step: (n = 1) => {
      const steps = checks.count(n, "step: n");
      const count = page.machine.count();
      if (steps > checks.mostCount - count)
        throw new Error(`step: the run stands at ${count} instructions; ${steps} more would pass ${checks.mostCount}, the most the workbench counts`);
      return step(page, steps);
    },
    stepToFrame: plain("stepToFrame", () => stepToFrame(page)),
    run: (until) => run(page, until === undefined ? undefined : checks.count(until, "run: until (left out: no end)")),
    pause: plain("pause", () => pause(page)),
    cancelReplay: plain("cancelReplay", () => endReplay(page, true)),
    seek: (n) => seek(page, checks.count(n, "seek: the count")),
    setSpeed: (value) => setSpeed(page, checks.oneOf(value, ["play", "fast"], "setSpeed: the speed")),
    setBreakpoint: (line) => (assemblePending(page), placeBreakpoint(page, lineNumber(page, line, "setBreakpoint"), true)),
    clearBreakpoint: (line) => placeBreakpoint(page, lineNumber(page, line, "clearBreakpoint"), false),
    breakpoints: plain("breakpoints", () => breakpointLines(page)),
    state: plain("state", () => state(page)),
    runnerText: plain("runnerText", () => page.machine.runnerText()),
    runnerCommand: plain("runnerCommand", () => runnerCommand(page)),
    status: plain("status", () => document.getElementById("status").textContent),
    pcLine: plain("pcLine", () => page.shownPcLine),
    shareLink: plain("shareLink", () => share(page)),
    png: plain("png", pngBlob),
    gif: plain("gif", () => gifBytes(page)),
    openFile: (file) => {
      if (!(file instanceof Blob) || typeof file.name !== "string") throw new Error(`openFile takes a File, not ${checks.described(file)}`);
      return openFile(page, file);
    },
    play: plain("play", () => playInKorvelle(page)),
    files: plain("files", () => keptNames()),
    // The labels and constants of the editor's text: [{ name, value, kind:
    // "label" | "constant", line }].
    symbols: plain("symbols", () => (assemblePending(page), page.assembled.symbols.map((s) => ({ ...s })))),
    // The instruction table the hover and the assembler share: [{ mnemonic,
    // operands, word, description }].
    instructions: plain("instructions", () => page.machine.instructions().map((f) => ({ ...f }))),
    runBack: (...args) => {
      if (args.length !== 1) throw new Error(`runBack takes one argument, not ${args.length}`);
      return runBack(page, backTarget(args[0]));
    },
    watch: (what) => addWatch(page, checks.text(what, "watch: what to watch")),
    watches: plain("watches", () => watchValues(page)),
  };
}
