// Run back: from the current moment to the previous breakpoint hit, the
// previous frame (an instruction that draws: 00E0 or DXYN), or the last
// instruction that changed a register, I, DT or bytes of memory. The
// machine stands before that instruction, PC on it, and every view shows
// that moment; Step then shows what it did.
import { described } from "./checks.js";
import { $, counted, hex, status } from "./state.js";
import { stopAll } from "./run.js";
import { lineOf, updateViews } from "./views.js";

export const registerNames = [...Array.from({ length: 16 }, (_, i) => `V${hex(i, 1)}`), "I", "DT"];
// A register's place in registers() (and wbRunBack's which).
const registerIndex = (name) => (name === "I" ? 16 : name === "DT" ? 19 : parseInt(name.slice(1), 16));

// A target as runBack(what) takes it: "breakpoint", "frame", a register
// name (V0..VF, I, DT; any case) or a memory address 0..4095 as a number.
// Returns { kind, which, length, name }, or throws an Error saying what it takes.
export function backTarget(what, caller = "runBack") {
  if (what === "breakpoint" || what === "frame") return { kind: what, which: 0, length: 1, name: what };
  if (typeof what === "string" && registerNames.includes(what.toUpperCase())) {
    const name = what.toUpperCase();
    return { kind: "register", which: registerIndex(name), length: 1, name };
  }
  if (Number.isInteger(what) && what >= 0 && what <= 4095)
    return { kind: "memory", which: what, length: 1, name: `the byte at 0x${hex(what, 3)}` };
  throw new Error(`${caller} takes "breakpoint", "frame", a register name ("V0" to "VF", "I" or "DT") or a memory address as a whole number from 0 to 4095, not ${described(what)}`);
}

// The watched value now, as the views show it: a register in hex, bytes
// in hex.
export function valueText(target, r, memory) {
  if (target.kind === "register") return hex(r[target.which], target.which === 16 ? 4 : 2);
  return Array.from(memory.slice(target.which, target.which + target.length), (b) => hex(b, 2)).join(" ");
}

function placeText(page, pc, count) {
  const line = lineOf(page, pc);
  return `0x${hex(pc, 3)}${line !== null ? `, line ${line}` : ""}, instruction ${counted(count)}`;
}

// Runs back to target; the count it stands at, or null when there was
// nothing before the current moment (the machine stays). The status says
// where, or why not.
export function runBack(page, target) {
  stopAll(page);
  const m = page.machine;
  const here = m.count();
  page.memoryBefore = m.memory();
  const found = m.runBack(m.backKinds[target.kind], target.which, target.length);
  page.breakpointCount = target.kind === "breakpoint" && found !== null ? found : -1;
  if (found === null) {
    const none = { breakpoint: "No breakpoint was hit", frame: "No instruction drew" }[target.kind]
      ?? `${target.name[0].toUpperCase()}${target.name.slice(1)} did not change`;
    page.stoppedBy = null;
    status(page, `${none} before instruction ${counted(here)}.`);
  } else {
    const r = m.registers();
    const pc = r[17];
    const where = placeText(page, pc, found);
    if (target.kind === "breakpoint") page.stoppedBy = `Ran back to the previous breakpoint hit: ${where}`;
    else if (target.kind === "frame") page.stoppedBy = `Ran back to the previous frame: ${m.disassembleWord(pc)} at ${where} draws next`;
    else {
      // The value before and after the instruction found, for the status.
      const before = valueText(target, r, m.memory());
      m.run(1, 0);
      const after = valueText(target, m.registers(), m.memory());
      m.seek(found);
      page.stoppedBy = `Ran back to the last change of ${target.name}: the instruction at ${where} changes it from ${before} to ${after}`;
    }
    status(page, "");
  }
  updateViews(page);
  return found;
}

export function setUpRunBack(page) {
  for (const name of registerNames) {
    const option = document.createElement("option");
    option.value = option.textContent = name;
    $("back-register").append(option);
  }
  $("back-breakpoint").addEventListener("click", () => runBack(page, backTarget("breakpoint")));
  $("back-frame").addEventListener("click", () => runBack(page, backTarget("frame")));
  $("back-change").addEventListener("click", () => runBack(page, backTarget($("back-register").value)));
}
