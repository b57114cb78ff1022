// The keypad: the on-screen keys and the keyboard on the focused display,
// each press and release recorded as a hold at the instruction count, as
// korvelle-run's --hold takes them.
import { $, hex } from "./state.js";
import { changeHolds, endReplay } from "./run.js";
// Written by the build beside the bundle from the program's own key map, so
// the keyboard is the player's by position; left out of the bundle.
import { kKeyMap } from "./keymap.mjs";

// The keypad key of each KeyboardEvent.code.
const keyCodes = Object.fromEntries(kKeyMap.map((code, key) => [code, key]));
const keypadLayout = [0x1, 0x2, 0x3, 0xc, 0x4, 0x5, 0x6, 0xd, 0x7, 0x8, 0x9, 0xe, 0xa, 0x0, 0xb, 0xf];

// A key pressed or released at count c on a run that had gone on before:
// the keys recorded after c were that run's, and go. Reset keeps the keys,
// so that Run replays the run; Forget keys drops them. A replay under way
// ends where it stands: the keys from now on are the live ones.
function pressKey(page, key) {
  if (page.heldKeys.has(key)) return;
  endReplay(page);
  const m = page.machine;
  const count = m.count();
  page.heldKeys.add(key);
  changeHolds(page, () => {
    m.forgetHoldsFromBack(count);
    m.addHoldBack(key, count, -1);
  });
}

function releaseKey(page, key) {
  if (!page.heldKeys.has(key)) return;
  endReplay(page);
  const m = page.machine;
  const count = m.count();
  page.heldKeys.delete(key);
  changeHolds(page, () => {
    m.forgetHoldsFromBack(count);
    m.releaseHoldBack(key, count);
  });
}

export function setUpKeys(page) {
  for (const key of keypadLayout) {
    const button = document.createElement("button");
    button.textContent = hex(key, 1);
    button.dataset.key = String(key);
    button.setAttribute("aria-label", `Keypad key ${hex(key, 1)}`);
    button.setAttribute("aria-pressed", "false");
    button.addEventListener("pointerdown", () => pressKey(page, key));
    button.addEventListener("pointerup", () => releaseKey(page, key));
    button.addEventListener("pointerleave", () => releaseKey(page, key));
    // From the keyboard, Space or Enter on a keypad button holds it while down.
    button.addEventListener("keydown", (event) => {
      if (event.key === " " || event.key === "Enter") {
        event.preventDefault();
        pressKey(page, key);
      }
    });
    button.addEventListener("keyup", (event) => {
      if (event.key === " " || event.key === "Enter") releaseKey(page, key);
    });
    $("keypad").append(button);
  }
  $("display").addEventListener("keydown", (event) => {
    const key = keyCodes[event.code];
    if (key === undefined) return;
    event.preventDefault();
    pressKey(page, key);
  });
  $("display").addEventListener("keyup", (event) => {
    const key = keyCodes[event.code];
    if (key !== undefined) releaseKey(page, key);
  });
  $("display").addEventListener("blur", () => {
    for (const key of [...page.heldKeys]) releaseKey(page, key);
  });
}
