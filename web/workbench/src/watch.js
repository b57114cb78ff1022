// The watch list: registers, memory bytes or ranges, each shown as it is
// at every stop, with "Find where it last changed" (a run back to the
// last instruction that changed it).
import { described } from "./checks.js";
import { $, hex, status } from "./state.js";
import { backTarget, mostRange, runBack, valueText } from "./run_back.js";

const address = (text) => (/^0x[0-9a-f]{1,3}$/i.test(text) ? parseInt(text, 16) : /^[0-9]{1,4}$/.test(text) ? Number(text) : NaN);

// A watch as typed: a register (V0..VF, I, DT), an address (0x300 or
// 768), or a range of addresses (0x300-0x30F, both ends in, or 0x300+16
// bytes) inside 0..4095, of at most 64 bytes. Throws an Error saying what
// it takes.
export function watchTarget(text) {
  const what = typeof text === "string" ? text.trim() : text;
  if (typeof what === "string") {
    if (/^(V[0-9A-F]|I|DT)$/i.test(what)) return backTarget(what, "watch");
    const range = what.match(/^([^-+\s]+)\s*([-+])\s*([^-+\s]+)$/);
    const from = address(range ? range[1] : what);
    const end = range ? (range[2] === "-" ? address(range[3]) : from + address(range[3]) - 1) : from;
    if (from >= 0 && end >= from && end <= 4095 && end - from < mostRange) {
      return { kind: "memory", which: from, length: end - from + 1,
        name: end === from ? `the byte at 0x${hex(from, 3)}` : `the bytes 0x${hex(from, 3)}-0x${hex(end, 3)}` };
    }
  }
  throw new Error(`watch takes a register ("V0" to "VF", "I", "DT"), an address ("0x300" or "768") or a range ("0x300-0x30F" or "0x300+16") of at most ${mostRange} bytes within 0 to 4095, not ${described(text)}`);
}

export function addWatch(page, text) {
  const target = watchTarget(text);
  page.watches.push({ text: text.trim(), target });
  drawWatches(page);
  return page.watches.length - 1;
}

// Each watch with its value, from one reading of the machine.
export function watchValues(page, r = page.machine.registers(), memory = page.machine.memory()) {
  return page.watches.map((w) => ({ what: w.text, value: valueText(w.target, r, memory) }));
}

function drawWatches(page, at = null) {
  const values = at ? watchValues(page, at.r, at.memory) : watchValues(page);
  const key = JSON.stringify(values);
  if ($("watches").dataset.shown === key) return;
  $("watches").dataset.shown = key;
  const items = page.watches.map((w, i) => {
    const item = document.createElement("li");
    const text = document.createElement("span");
    text.className = "mono";
    text.textContent = `${w.text} = ${values[i].value}`;
    const find = document.createElement("button");
    find.textContent = "Find where it last changed";
    find.setAttribute("aria-label", `Find where it last changed: ${w.text}`);
    find.addEventListener("click", () => runBack(page, w.target));
    const remove = document.createElement("button");
    remove.textContent = "Remove";
    remove.setAttribute("aria-label", `Remove ${w.text}`);
    remove.addEventListener("click", () => {
      page.watches.splice(page.watches.indexOf(w), 1);
      drawWatches(page);
    });
    item.append(text, " ", find, " ", remove);
    return item;
  });
  $("watches").replaceChildren(...items);
}

export function setUpWatches(page) {
  page.hooks.views.push(drawWatches);
  const add = () => {
    try {
      addWatch(page, $("watch-what").value);
      $("watch-what").value = "";
    } catch (error) {
      status(page, `${error.message}.`);
    }
  };
  $("watch-add").addEventListener("click", add);
  $("watch-what").addEventListener("keydown", (event) => {
    if (event.key === "Enter") add();
  });
}
