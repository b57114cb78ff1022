// Run back: from the current moment to the previous breakpoint hit (the
// machine before that instruction), the previous frame (just after the
// instruction that drew it: 00E0 or DXYN), or just after the last
// instruction that changed a register, I, DT or bytes of memory. Every view
// then shows that moment; pressed again, each finds the one before. The
// module searches its snapshots back, replaying forward; the page asks in
// slices, so that it goes on answering in a long run.
import { described } from "./checks.js";
import { BACK_TO } from "./module.js";
import { $, counted, hex, status } from "./state.js";
import { stopAll } from "./run.js";
import { lineOf, updateViews } from "./views.js";

export const registerNames = [...Array.from({ length: 16 }, (_, i) => `V${hex(i, 1)}`), "I", "DT"];
// A register's place in registers(), and its number for the module's run back.
const registerIndex = (name) => (name === "I" ? 16 : name === "DT" ? 19 : parseInt(name.slice(1), 16));
const registerWhich = (name) => (name === "I" ? 16 : name === "DT" ? 17 : parseInt(name.slice(1), 16));
// The most bytes a range may hold: each byte is a search of its own.
export const mostRange = 64;
// A slice of the search replays about this many instructions.
const backSlice = 500000;
const sliceMs = 50;

// A target as runBack(what) takes it: "breakpoint", "frame", a register
// name (V0..VF, I, DT; any case) or a memory address 0..4095 as a number.
// Returns { kind, which, length, index, name }, or throws an Error saying
// what it takes.
export function backTarget(what, caller = "runBack") {
  if (what === "breakpoint" || what === "frame") return { kind: what, which: 0, length: 1, name: what };
  if (typeof what === "string" && registerNames.includes(what.toUpperCase())) {
    const name = what.toUpperCase();
    return { kind: "register", which: registerWhich(name), index: registerIndex(name), length: 1, name };
  }
  if (Number.isInteger(what) && what >= 0 && what <= 4095)
    return { kind: "memory", which: what, length: 1, name: `the byte at 0x${hex(what, 3)}` };
  throw new Error(`${caller} takes "breakpoint", "frame", a register name ("V0" to "VF", "I" or "DT") or a memory address as a whole number from 0 to 4095, not ${described(what)}`);
}

// The watched value now, as the views show it: a register in hex, bytes
// in hex.
export function valueText(target, r, memory) {
  if (target.kind === "register") return hex(r[target.index], target.index === 16 ? 4 : 2);
  return Array.from(memory.slice(target.which, target.which + target.length), (b) => hex(b, 2)).join(" ");
}

function placeText(page, pc) {
  const line = lineOf(page, pc);
  return `0x${hex(pc, 3)}${line !== null ? `, line ${line}` : ""}`;
}

// What the status says once the machine stands at found: where, and for a
// frame or a change, which instruction did it (the one before found).
function foundText(page, target, found) {
  const m = page.machine;
  if (target.kind === "breakpoint")
    return `Ran back to the previous breakpoint hit: ${placeText(page, m.registers()[17])}, instruction ${counted(found)}`;
  const after = valueText(target, m.registers(), m.memory());
  m.seek(found - 1);
  const pc = m.registers()[17];
  const word = m.disassembleWord(pc);
  const before = valueText(target, m.registers(), m.memory());
  m.seek(found);
  if (target.kind === "frame")
    return `Ran back to the previous frame, just after ${word} at ${placeText(page, pc)} drew it: instruction ${counted(found)}`;
  return `Ran back to the last change of ${target.name}: ${word} at ${placeText(page, pc)} changed it from ${before} to ${after}; instruction ${counted(found)}`;
}

// Ends a search under way, the machine back where it began.
function endSearch(page) {
  const search = page.backSearch;
  if (!search) return;
  page.backSearch = null;
  clearTimeout(search.timer);
  page.machine.seek(search.here);
  search.resolve(null);
  status(page, "Run back cancelled.");
  updateViews(page);
}

// Runs back to target: a Promise of the count it stands at, or of null when
// there was nothing before the current moment (the machine stays; the
// status says so) or the search was ended by another control.
export function runBack(page, target) {
  stopAll(page);
  const m = page.machine;
  const here = m.count();
  page.memoryBefore = m.memory();
  // A range is a search for each byte; the latest find wins, and the search
  // of a byte ends where it passes the latest found so far.
  const whichs = Array.from({ length: target.length }, (_, i) => target.which + i);
  return new Promise((resolve) => {
    const search = (page.backSearch = { here, resolve, timer: 0 });
    let best = null;
    let next = 0;
    let before = here;
    const slice = () => {
      // Between slices the machine stands where the search began; a change
      // of keys back in the run moves it, and ends the search.
      if (m.count() !== here) {
        page.backSearch = null;
        status(page, "The run back ended: a change of keys changed the run it searched.");
        resolve(null);
        return;
      }
      const began = performance.now();
      while (next < whichs.length && performance.now() - began < sliceMs) {
        const found = m.runBackSlice(BACK_TO[target.kind], whichs[next], before, backSlice);
        if (found === BACK_TO.notYet && (best === null || m.runBackReached() > best)) {
          before = m.runBackReached();
          continue;
        }
        if (found >= 0 && (best === null || found > best)) best = found;
        next++;
        // A find leaves the machine there; the next byte searches from here.
        if (found >= 0 && next < whichs.length) m.seek(here);
        before = here;
      }
      if (next < whichs.length) {
        status(page, `Running back: searched back to instruction ${counted(before)} of ${counted(here)}.`);
        search.timer = setTimeout(slice, 0);
        return;
      }
      page.backSearch = null;
      m.seek(best ?? here);
      page.breakpointCount = target.kind === "breakpoint" && best !== null ? best : -1;
      page.stoppedBy = best === null ? null : foundText(page, target, best);
      const none = { breakpoint: "No breakpoint was hit", frame: "No instruction drew" }[target.kind]
        ?? `${target.name[0].toUpperCase()}${target.name.slice(1)} did not change`;
      status(page, best === null ? `${none} before instruction ${counted(here)}.` : "");
      updateViews(page);
      resolve(best);
    };
    slice();
  });
}

export function setUpRunBack(page) {
  page.hooks.stop.push(endSearch);
  for (const name of registerNames) {
    const option = document.createElement("option");
    option.value = option.textContent = name;
    $("back-register").append(option);
  }
  $("back-breakpoint").addEventListener("click", () => runBack(page, backTarget("breakpoint")));
  $("back-frame").addEventListener("click", () => runBack(page, backTarget("frame")));
  $("back-change").addEventListener("click", () => runBack(page, backTarget($("back-register").value)));
}
