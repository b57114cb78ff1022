// The page's state, in one object that every module of the page is handed:
// what the machine runs, how it runs, what the views show. Nothing else of
// the page keeps state between events.

export const $ = (id) => document.getElementById(id);
export const hex = (value, digits) => value.toString(16).toUpperCase().padStart(digits, "0");
// A count as the page shows it in prose: with thousands marks.
export const counted = (n) => n.toLocaleString("en");

export const sameBytes = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

// The program's rate, as korvelle-run counts it: 500 instructions a second.
export const playRate = 0.5;

export function createPage(machine) {
  return {
    machine,
    // The EditorView, once made.
    editor: null,
    // The file being edited: its name (without .asm), as downloads and the
    // command line use it.
    name: "untitled",
    seed: 1,
    // The last assembly of the editor's text.
    assembled: { ok: false, diagnostics: [], places: [], symbols: [], text: "", bytes: new Uint8Array() },
    // What the machine runs: the bytes and the line places of the
    // assembly loaded last.
    loaded: { bytes: new Uint8Array(), places: [] },
    // The timer of the assembly that waits for the text to rest, or 0.
    assembleTimer: 0,
    // The run loop: running or not, at "play" or "fast", up to a count.
    running: false,
    speed: "play",
    runUntil: Infinity,
    // Why the machine stands where it is, in words, when something stopped
    // it ("Breakpoint at 0x22A, line 41, instruction 1,547"); null when it
    // is merely paused.
    stoppedBy: null,
    // The count at which a breakpoint stopped the run, or -1: Run from
    // there goes on past it.
    breakpointCount: -1,
    // A replay of the run after a change of keys, worked out in slices:
    // { target, from } while one is under way, else null.
    replay: null,
    // The memory as it stood when the last run or step began, for the
    // memory view's "changed".
    memoryBefore: new Uint8Array(4096),
    // The keypad keys held down now, by the keyboard or the pointer.
    heldKeys: new Set(),
    // The editor line marked as PC's, or null, and the frame that scrolls
    // it into view.
    shownPcLine: null,
    pcScroll: 0,
    // The file this tab has open, as kept: { id, version }, or null when
    // the browser refused to keep it; the timer of its next save; what
    // hears how a save went (files.js).
    file: null,
    saveTimer: 0,
    afterSave: null,
    saveFailed: false,
    // Another tab's version of the file, while the page offers it.
    conflict: null,
    // What the status line says besides the machine's state: the last
    // message of an action.
    message: "",
    // An address shown in the memory and the disassembly in place of PC's,
    // for as long as the machine stays at the count it was asked at:
    // { address, count }, or null.
    lookAt: null,
    // The watch list: [{ text as typed, target as run_back.js reads it }].
    watches: [],
    // A run back searching in slices: { here, resolve, timer }, or null.
    backSearch: null,
    // What other modules draw with the views (f(page, at), with the one
    // reading of the machine), do after each assembly (f(page)), and end
    // when a control stops everything to act (f(page)).
    hooks: { views: [], assembled: [], stop: [] },
  };
}

// The last action's message, shown with the machine's state.
export function status(page, text) {
  page.message = text;
  $("message").textContent = text;
}
