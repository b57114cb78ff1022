// The player's page around the program: what the desktop's window, dialog,
// message box and files become in a browser. korvelle.js, loaded at the end
// of this module, reads window.Module from here. One page load is one run
// of the program, as one start is on the desktop: a new choice after a run
// has begun ends it as Stop does, then loads the page afresh with the choice
// kept in the tab's session storage.
import { kKeyMap } from "./keymap.mjs";
import { makeLogFile } from "./log_file.mjs";

const $ = (id) => document.getElementById(id);

// The machine's keypad as it is laid out, and the keyboard keys that stand
// for it by place (kKeyMap, the program's own map).
const keypadRows = [[0x1, 0x2, 0x3, 0xc], [0x4, 0x5, 0x6, 0xd], [0x7, 0x8, 0x9, 0xe], [0xa, 0x0, 0xb, 0xf]];
const keypadName = (key) => key.toString(16).toUpperCase();
const capOf = (key) => kKeyMap[key].replace(/^(Key|Digit)/, "");
// The keys the program reads: the keypad's sixteen and Escape.
const programKeys = new Set([...kKeyMap, "Escape"]);

// The page's life cycle. Each run goes through these phases in order:
//   loading   the program starts up to its dialog; a choice made now waits
//   offered   the choice is offered
//   starting  the program finishes start-up with the choice
//   running   the machine runs and hears its keys
//   stopping  a new choice waits for the run's end, then a fresh page
//   ending    the run is over, and its end is shown once the box goes
//   ended     the run's end is shown
// The FATAL box stands beside the phase: while it is up the machine hears
// no keys, and the end it holds back is shown when it closes.
const state = {
  phase: "loading",
  box: null, // { endStatus: the exit code held back, or null }
  waiting: null,
  failure: null,
  lastChoice: null,
  picture: null,
  games: [],
};
const nextRunKey = "korvelle-next-run";
const logFile = makeLogFile();
const touchDevice = navigator.maxTouchPoints > 0 || matchMedia("(pointer: coarse)").matches;

function setStatus(text) {
  $("status").textContent = text;
}

// The log panel shows the most recent lines only, and only while it is
// open, redrawn at most ten times a second in a frame: its cost stays small
// and the same whatever a ROM logs and however long it runs.
const shownLines = 200;
const panelPeriodMs = 100;
const recentLines = [];
let panelDue = false;

function drawPanel() {
  panelDue = false;
  if ($("log-box").hidden) return;
  const panel = $("log");
  panel.textContent = recentLines.join("\n") + "\n";
  panel.scrollTop = panel.scrollHeight;
}

function appendLog(line) {
  recentLines.push(line);
  if (recentLines.length > shownLines) recentLines.shift();
  if (!panelDue) {
    panelDue = true;
    setTimeout(() => requestAnimationFrame(drawPanel), panelPeriodMs);
  }
}

// Start-up failures in plain words, from the log's own lines.
const failureWords = [
  [/^Rom size > 4096/, "Start-up failed: the file is over 4096 bytes."],
  [/^ROM size is too big/, "Start-up failed: the file is over 3584 bytes, more than the machine's memory takes."],
  [/^Cannot load /, "Start-up failed: the file could not be read."],
];
function noteFailure(line) {
  const parts = /^\[[^\]]*\]\[(FATAL|ERROR)\]\t(.*)$/.exec(line);
  if (!parts || state.failure !== null) return;
  const known = failureWords.find(([pattern]) => pattern.test(parts[2]));
  state.failure = known ? known[1] : `Start-up failed: ${parts[2]}`;
}

// The canvas: the largest whole multiple of 64 x 32 with which the player
// (the canvas, its bar and the keypad when shown) fits the room: the
// screen in full screen, the window's height otherwise. Where the keypad
// stands beside the canvas or under it is the stylesheet's choice.
function fitCanvas() {
  const canvas = $("canvas");
  const screen = $("screen");
  const player = $("player");
  const full = document.fullscreenElement !== null;
  const size = (scale) => {
    canvas.style.width = `${64 * scale}px`;
    canvas.style.height = `${32 * scale}px`;
  };
  const fits = () => screen.scrollWidth <= screen.clientWidth
    && (full ? player.scrollHeight <= player.clientHeight : player.offsetHeight <= window.innerHeight);
  size(1);
  let scale = Math.max(1, Math.floor(Math.min(screen.clientWidth / 64, window.innerHeight / 32)));
  for (; scale > 1; scale--) {
    size(scale);
    if (fits()) break;
  }
  size(scale);
}

// The player in view once a game starts, wherever the page was scrolled to
// choose it: the canvas wholly, and the keypad with it where the room
// allows (fitCanvas sees to that).
function showCanvas() {
  if (document.fullscreenElement !== null) return;
  const box = $("player").getBoundingClientRect();
  if (box.top < 0 || box.bottom > window.innerHeight) $("player").scrollIntoView({ block: "start" });
}

// The keys of what is played: a bundled game's own, or all sixteen, in the
// Keys list (folded away on a touch device, which has no keyboard) and on
// the on-screen keypad, where the keys the game uses carry their roles.
function showKeys(game) {
  const box = $("keys");
  box.replaceChildren();
  const kbd = (text) => Object.assign(document.createElement("kbd"), { textContent: text });
  const roles = new Map(game && Array.isArray(game.keys)
    ? game.keys.map(({ keypad, does }) => [parseInt(keypad, 16), does]) : []);
  if (roles.size > 0) {
    const table = document.createElement("table");
    const head = table.createTHead().insertRow();
    for (const title of ["Key", "Keypad", game.name]) {
      const cell = document.createElement("th");
      cell.scope = "col";
      cell.textContent = title;
      head.append(cell);
    }
    const body = table.createTBody();
    for (const [key, does] of roles) {
      const row = body.insertRow();
      row.insertCell().append(kbd(capOf(key)));
      row.insertCell().textContent = keypadName(key);
      row.insertCell().textContent = does;
    }
    box.append(table);
  } else {
    const grid = document.createElement("div");
    grid.className = "keygrid";
    grid.setAttribute("role", "img");
    grid.setAttribute("aria-label", `The keyboard's ${keypadRows.map((row) => row.map(capOf).join(" ")).join(", ")}`
      + ` are the keypad's ${keypadRows.map((row) => row.map(keypadName).join(" ")).join(", ")}.`);
    for (const row of keypadRows) {
      for (const key of row) {
        const cell = document.createElement("span");
        cell.append(kbd(capOf(key)), ` ${keypadName(key)}`);
        grid.append(cell);
      }
    }
    box.append(grid, Object.assign(document.createElement("p"), { className: "note",
      textContent: "The keyboard's left-hand block is the keypad." }));
  }
  for (const button of $("keypad").querySelectorAll("button")) {
    const role = roles.get(Number(button.dataset.key)) ?? "";
    button.classList.toggle("used", role !== "");
    button.querySelector(".role").textContent = role;
  }
  $("keys-note").textContent = game?.notes ?? "";
  $("keys-note").hidden = $("keys-note").textContent === "";
  for (const button of document.querySelectorAll("#games button")) {
    button.classList.toggle("playing", game !== null && button.dataset.game === game.file);
  }
}

// The keys that reach the program, from the keyboard and the on-screen
// keypad alike: each key is held while anything holds it, and the program
// hears it go down and up through SDL's own key handler, as key events, so
// that both reach the machine by the same road. The machine reads its keys
// at the passes it runs once a frame, so a tap quicker than a frame would go
// down and up between two of them and never reach it: a key let go is held
// on until the machine has run shortestHold passes (40 ms of its time, the
// shortest hold the games answer) since it went down.
const holders = new Map();
const downAt = new Map(); // code -> the pass count when it went down
const letGo = new Set(); // codes nothing holds, held on for the machine
const shortestHold = 20;
let feeding = false;
const hearsKeys = () => state.phase === "running" && state.box === null;
const passesRun = () => Module.ccall("korvellePasses", "number", [], []);
function tellProgram(type, code) {
  feeding = true;
  const key = code === "Escape" ? "Escape" : code.slice(-1).toLowerCase();
  window.dispatchEvent(new KeyboardEvent(type, { code, key, bubbles: true, cancelable: true }));
  feeding = false;
}
function showHeld(code, held) {
  const button = document.querySelector(`#keypad button[data-code="${code}"]`);
  if (button) button.classList.toggle("held", held);
}
function hold(code, who) {
  if (!hearsKeys()) return;
  const set = holders.get(code) ?? new Set();
  holders.set(code, set);
  if (set.size === 0 && !letGo.delete(code)) {
    tellProgram("keydown", code);
    downAt.set(code, passesRun());
    showHeld(code, true);
  }
  set.add(who);
}
function keyUp(code) {
  letGo.delete(code);
  downAt.delete(code);
  tellProgram("keyup", code);
  showHeld(code, false);
}
function letGoInTime() {
  for (const code of letGo) {
    if (!hearsKeys() || passesRun() >= downAt.get(code) + shortestHold) keyUp(code);
  }
  if (letGo.size > 0) requestAnimationFrame(letGoInTime);
}
function release(code, who) {
  const set = holders.get(code);
  if (!set || !set.delete(who) || set.size > 0) return;
  if (hearsKeys() && passesRun() < downAt.get(code) + shortestHold) {
    if (letGo.size === 0) requestAnimationFrame(letGoInTime);
    letGo.add(code);
  } else {
    keyUp(code);
  }
}
function releaseAll() {
  for (const [code, set] of holders) {
    if (set.size > 0 || letGo.has(code)) tellProgram("keyup", code);
    showHeld(code, false);
  }
  holders.clear();
  letGo.clear();
  downAt.clear();
}

// SDL listens for keys on the whole window and takes every one it hears.
// This filter, ahead of it, keeps every key of the keyboard from it; it
// holds the program's own keys while a run is going, no box is up and the
// focus is not in a field that takes typing, whatever button was clicked
// last. None of them is Enter, Space or Tab, which a focused control keeps,
// and every other key does what it does in any page. A key held is always
// let go, wherever the focus has moved.
function typingFocused() {
  const focused = document.activeElement;
  if (focused instanceof HTMLInputElement) {
    return !["button", "checkbox", "radio", "file", "submit", "reset", "range", "color", "image"].includes(focused.type);
  }
  return focused instanceof HTMLTextAreaElement || focused instanceof HTMLSelectElement || focused?.isContentEditable;
}
function filterKey(event) {
  if (feeding) return;
  event.stopImmediatePropagation();
  if (!programKeys.has(event.code)) return;
  if (event.type === "keyup") {
    release(event.code, "keyboard");
  } else if (hearsKeys() && !typingFocused()) {
    event.preventDefault();
    if (event.type === "keydown") hold(event.code, "keyboard");
  }
}
for (const type of ["keydown", "keyup", "keypress"]) window.addEventListener(type, filterKey, { capture: true });
window.addEventListener("blur", releaseAll);

// The on-screen keypad: every pointer (a finger, the mouse, a pen) holds
// the key it went down on until it lifts, so several keys can be held at
// once by touch.
function buildKeypad() {
  for (const row of keypadRows) {
    for (const key of row) {
      const code = kKeyMap[key];
      const button = document.createElement("button");
      button.type = "button";
      button.tabIndex = -1;
      button.dataset.code = code;
      button.dataset.key = String(key);
      // Named by its keypad key and the game's role for it ("5 up"); the
      // keyboard key beside it is a hint for the eye, which the Keys list
      // gives in words.
      const cap = Object.assign(document.createElement("small"), { textContent: capOf(key) });
      cap.setAttribute("aria-hidden", "true");
      const role = Object.assign(document.createElement("span"), { className: "role" });
      button.append(keypadName(key), cap, " ", role);
      const who = (event) => `pointer ${event.pointerId}`;
      button.addEventListener("pointerdown", (event) => {
        event.preventDefault();
        button.setPointerCapture(event.pointerId);
        hold(code, who(event));
      });
      for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) {
        button.addEventListener(type, (event) => release(code, who(event)));
      }
      button.addEventListener("contextmenu", (event) => event.preventDefault());
      $("keypad").append(button);
    }
  }
}
function showKeypad(shown) {
  $("keypad").hidden = !shown;
  $("player").classList.toggle("with-keypad", shown);
  $("keypad-toggle").setAttribute("aria-pressed", String(shown));
  fitCanvas();
}

// A choice: { game: file } for a bundled game, { name, bytes } for a file
// of the user's, { cancelled: true } for a chooser closed without a file
// before any run (the desktop's cancelled dialog: rom/pong).
function play(choice) {
  switch (state.phase) {
    case "loading":
      state.waiting = choice;
      return;
    case "offered":
      start(choice);
      return;
    case "starting":
      return;
    default:
      break;
  }
  const bytes = choice.bytes ? btoa(String.fromCharCode(...choice.bytes)) : undefined;
  try {
    sessionStorage.setItem(nextRunKey, JSON.stringify({ ...choice, bytes }));
  } catch (e) {
    setStatus("This browser keeps nothing for the next run: reload the page to play something else.");
    return;
  }
  if (state.phase === "running") {
    state.phase = "stopping";
    Module.ccall("korvelleClose", null, [], []);
  } else if (state.phase !== "stopping") {
    location.reload();
  }
}

function start(choice) {
  let path = "";
  let game = state.games.find((g) => g.file === (choice.game ?? "pong")) ?? null;
  if (choice.bytes) {
    const name = choice.name.replace(/\//g, "_");
    try { Module.FS.mkdir("/chosen"); } catch (e) { /* made already */ }
    try {
      Module.FS.writeFile("/chosen/" + name, choice.bytes);
    } catch (e) {
      setStatus(`"${choice.name}" cannot be opened here: rename it and try again.`);
      return;
    }
    path = "/chosen/" + name;
    game = { name, keys: "all" };
  } else if (choice.game) {
    path = "rom/" + choice.game;
  }
  const title = game ? game.name : "rom/pong";
  // The control that chose the game lets go of the focus, so that Enter or
  // Space pressed next does not choose it again.
  if (!typingFocused() && document.activeElement !== document.body) document.activeElement?.blur();
  state.lastChoice = choice;
  state.phase = "starting";
  showKeys(game);
  $("stop").disabled = false;
  setStatus(`Starting ${title}…`);
  Module.ccall("korvelleChoose", null, ["string"], [path]);
  if (state.phase === "starting") {
    state.phase = "running";
    setStatus(`Playing ${title}.`);
  } else if (state.failure !== null) {
    setStatus(state.failure);
  }
  showCanvas();
}

// Another page of the site (the ROM writer's workbench, in a tab it opened)
// hands a ROM to play here, as if it had been chosen: korvellePlay(name,
// bytes) with the file's name and a Uint8Array.
window.korvellePlay = (name, bytes) => play({ name, bytes: Uint8Array.from(bytes) });

// A file from the chooser or a drop, read whole; the program applies its
// own limits. A file that cannot be taken is refused in words and the page
// goes on as it was.
function chooseFile(file) {
  const name = file.name.replace(/\//g, "_");
  if (name === "" || name === "." || name === "..") {
    setStatus(`A file named "${file.name}" cannot be opened here: rename it and try again.`);
    return;
  }
  // Over 4096 bytes the program refuses the file whatever follows, so
  // what is kept for a fresh page stops one byte past that.
  file.slice(0, 4097).arrayBuffer().then((bytes) => {
    play({ name: file.name, bytes: new Uint8Array(bytes) });
  }, () => setStatus(`"${file.name}" could not be read: is it a folder, or gone?`));
}

// A drop holds one ROM file; anything else is answered in words.
function dropped(transfer) {
  const files = transfer.files;
  if (files.length === 0) {
    setStatus("Only a file can be dropped here: a ROM file.");
    return;
  }
  if (files.length > 1) {
    setStatus(`Drop one ROM at a time: ${files.length} files were dropped.`);
    return;
  }
  const entry = transfer.items[0]?.webkitGetAsEntry?.();
  if (entry?.isDirectory) {
    setStatus(`"${files[0].name}" is a folder: drop a ROM file.`);
    return;
  }
  chooseFile(files[0]);
}

function showEnd(status) {
  const next = state.phase === "stopping";
  state.phase = "ended";
  releaseAll();
  $("stop").disabled = true;
  $("again").hidden = false;
  // The window is gone with the run; its last picture stays on the canvas.
  const canvas = $("canvas");
  canvas.width = 256;
  canvas.height = 128;
  if (state.picture) canvas.getContext("2d").putImageData(state.picture, 0, 0);
  fitCanvas();
  setStatus(status === 0 ? "Stopped." : state.failure ?? "Start-up failed.");
  document.body.dataset.exitCode = String(status);
  if (next) location.reload();
}

window.Module = {
  canvas: $("canvas"),
  print(line) {
    console.log(line);
    appendLog(line);
    if (state.phase === "starting") noteFailure(line);
  },
  printErr(line) {
    console.warn(line);
  },
  preRun: [() => {
    logFile.install(Module.FS);
    // The bundled games the site holds, as the desktop has them in ./rom/.
    Module.FS.mkdir("/rom");
    Module.addRunDependency("roms");
    fetch("games.json").then((response) => response.json()).then((list) => Promise.all(list.games.map((game) =>
      fetch("rom/" + game.file).then((response) => (response.ok ? response.arrayBuffer() : null))
        .then((bytes) => {
          if (bytes === null) return null;
          Module.FS.writeFile("/rom/" + game.file, new Uint8Array(bytes));
          return game;
        }, () => null))))
      .then((found) => { state.games = found.filter(Boolean); }, () => { state.games = []; })
      .then(() => Module.removeRunDependency("roms"));
  }],
  // The debugger channel: every line, without its line feed.
  korvelleDebug(line) {
    console.debug(line.endsWith("\n") ? line.slice(0, -1) : line);
  },
  korvelleOfferChoice() {
    const list = $("games");
    for (const game of state.games) {
      const button = Object.assign(document.createElement("button"), { type: "button", textContent: game.name });
      button.dataset.game = game.file;
      button.addEventListener("click", () => play({ game: game.file }));
      const item = document.createElement("li");
      item.append(button);
      list.append(item);
    }
    $("open").disabled = false;
    state.phase = "offered";
    setStatus("Pick a game, open a ROM, or drop one here.");
    const kept = sessionStorage.getItem(nextRunKey);
    sessionStorage.removeItem(nextRunKey);
    if (kept !== null) {
      const choice = JSON.parse(kept);
      if (choice.bytes !== undefined) choice.bytes = Uint8Array.from(atob(choice.bytes), (c) => c.charCodeAt(0));
      start(choice);
    } else if (state.waiting !== null) {
      start(state.waiting);
    }
  },
  // A FATAL line's box, with the reason in plain words beside the
  // program's own text. The program cannot wait in the call for the OK,
  // so the end of the run it reports is shown once the box is dismissed.
  korvelleShowBox(caption, text) {
    $("box-caption").textContent = caption;
    $("box-text").textContent = text;
    $("box-reason").textContent = state.failure ?? "";
    $("box-reason").hidden = state.failure === null;
    state.box = { endStatus: null };
    releaseAll();
    $("box").showModal();
  },
  korvelleKeepPicture() {
    const canvas = $("canvas");
    state.picture = canvas.width > 0 ? canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height) : null;
  },
  korvelleEnded(status) {
    if (state.box !== null) {
      state.box.endStatus = status;
      state.phase = "ending";
    } else {
      showEnd(status);
    }
  },
};

$("box").addEventListener("close", () => {
  const held = state.box?.endStatus ?? null;
  state.box = null;
  if (held !== null) showEnd(held);
});
$("open").addEventListener("click", () => $("file").click());
// A chooser closed without a file before any run is a cancelled dialog:
// the desktop then plays rom/pong. Once a run has begun it changes nothing.
function chooserCancelled() {
  if (state.phase === "loading" || state.phase === "offered") play({ cancelled: true });
}
$("file").addEventListener("change", () => {
  if ($("file").files.length > 0) {
    chooseFile($("file").files[0]);
  } else {
    chooserCancelled();
  }
  $("file").value = "";
});
$("file").addEventListener("cancel", chooserCancelled);
$("stop").addEventListener("click", () => Module.ccall("korvelleClose", null, [], []));
$("again").addEventListener("click", () => play(state.lastChoice ?? { cancelled: true }));
// The keypad shown or hidden by hand: the player, grown or shrunk, is
// brought back into view with it.
$("keypad-toggle").addEventListener("click", () => {
  showKeypad($("keypad").hidden);
  showCanvas();
});
$("fullscreen").addEventListener("click", () => {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else {
    $("player").requestFullscreen().catch(() => setStatus("This browser refused full screen."));
  }
});
document.addEventListener("fullscreenchange", () => {
  const full = document.fullscreenElement !== null;
  $("fullscreen").textContent = full ? "Leave full screen" : "Full screen";
  $("fullscreen-note").hidden = !full;
  fitCanvas();
  // Once full screen is left, the player is brought back into view
  // wherever the page behind it was scrolled meanwhile (the browser may
  // still move the page's scroll as it leaves: done on the next frame).
  requestAnimationFrame(showCanvas);
});
$("log-toggle").addEventListener("click", () => {
  const open = $("log-box").hidden;
  $("log-box").hidden = !open;
  $("log-toggle").setAttribute("aria-expanded", String(open));
  if (open) drawPanel();
});
$("download").addEventListener("click", () => {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob(logFile.parts(), { type: "text/plain" }));
  link.download = "log.txt";
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
});
document.addEventListener("dragover", (event) => {
  event.preventDefault();
  document.body.classList.add("dragging");
});
document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
document.addEventListener("drop", (event) => {
  event.preventDefault();
  document.body.classList.remove("dragging");
  dropped(event.dataTransfer);
});
window.addEventListener("resize", fitCanvas);

// A fresh page starts at its top: a game chosen further down starts with
// its canvas in view (showCanvas), not at the place the last page was left.
history.scrollRestoration = "manual";
buildKeypad();
$("keys-fold").open = !touchDevice;
showKeypad(touchDevice);
showKeys(null);
fitCanvas();
document.body.append(Object.assign(document.createElement("script"), { src: "korvelle.js" }));
