// The page around the program: what the desktop's window, dialog, message
// box and files become in a browser. korvelle.js reads Module from here.
"use strict";

const $ = (id) => document.getElementById(id);
const bundledRoms = ["pong", "keypad"];
// The keys the program reads: the keypad's sixteen, by position, and Escape.
const programKeys = new Set(["Digit1", "Digit2", "Digit3", "Digit4", "KeyQ", "KeyW", "KeyE", "KeyR",
                             "KeyA", "KeyS", "KeyD", "KeyF", "KeyZ", "KeyX", "KeyC", "KeyV", "Escape"]);
let boxOpen = false;
let pendingEnd = null;
let running = false;

// The panel shows the most recent lines only and is redrawn at most ten
// times a second, in a frame, so that its cost stays small and the same
// whatever a ROM logs and however long it runs. log.txt, the download,
// keeps every line.
const shownLines = 200;
const panelPeriodMs = 100;
const recentLines = [];
let panelDue = false;

function drawPanel() {
  panelDue = false;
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

function setStatus(text) {
  $("status").textContent = text;
}

// The choice is made once: a file, the bundled game, or a cancel.
let chosen = false;
function choose(path) {
  if (chosen) return;
  chosen = true;
  running = true;
  $("choice").hidden = true;
  $("stop").disabled = false;
  setStatus(path ? "Running " + path.replace("/chosen/", "") : "Running the bundled game (rom/pong)");
  $("canvas").focus();
  Module.ccall("korvelleChoose", null, ["string"], [path]);
}

// A file from the chooser or a drop goes into the page's file system and is
// read from there by the program, with its own limits. A file that cannot
// be taken is refused in words and the choice stays open.
function chooseFile(file) {
  const name = file.name.replace(/\//g, "_");
  if (name === "" || name === "." || name === "..") {
    setStatus(`A file named "${file.name}" cannot be opened here: rename it and try again.`);
    return;
  }
  file.arrayBuffer().then((bytes) => {
    const FS = Module.FS;
    try { FS.mkdir("/chosen"); } catch (e) { /* made already */ }
    const path = "/chosen/" + name;
    try {
      FS.writeFile(path, new Uint8Array(bytes));
    } catch (e) {
      setStatus(`"${file.name}" cannot be opened here: rename it and try again.`);
      return;
    }
    choose(path);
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
  running = false;
  setStatus("The run ended with exit code " + status + ".");
  $("stop").disabled = true;
  $("choice").hidden = true;
  $("again").hidden = false;
  document.body.dataset.exitCode = String(status);
}

var Module = {
  canvas: $("canvas"),
  print(line) {
    console.log(line);
    appendLog(line);
  },
  printErr(line) {
    console.warn(line);
  },
  preRun: [() => {
    // The bundled ROMs, as the desktop has them in ./rom/.
    Module.FS.mkdir("/rom");
    Module.addRunDependency("roms");
    Promise.all(bundledRoms.map((name) => fetch("rom/" + name)
      .then((response) => response.arrayBuffer())
      .then((bytes) => Module.FS.writeFile("/rom/" + name, new Uint8Array(bytes)))))
      .then(() => Module.removeRunDependency("roms"));
  }],
  // The debugger channel: every line, without its line feed.
  korvelleDebug(line) {
    console.debug(line.endsWith("\n") ? line.slice(0, -1) : line);
  },
  korvelleOfferChoice() {
    $("choice").hidden = false;
    setStatus("Choose a ROM, or play the bundled game.");
  },
  // A FATAL line's box. The program cannot wait in the call for the OK, so
  // the end of the run it reports is shown once the box is dismissed.
  korvelleShowBox(caption, text) {
    $("box-caption").textContent = caption;
    $("box-text").textContent = text;
    boxOpen = true;
    $("box").showModal();
  },
  korvelleEnded(status) {
    if (boxOpen) {
      pendingEnd = status;
    } else {
      showEnd(status);
    }
  },
};

$("box").addEventListener("close", () => {
  boxOpen = false;
  if (pendingEnd !== null) showEnd(pendingEnd);
  pendingEnd = null;
});
$("open").addEventListener("click", () => $("file").click());
// A chooser closed without a file is a cancelled dialog: the bundled game.
$("file").addEventListener("change", () => {
  if ($("file").files.length > 0) {
    chooseFile($("file").files[0]);
  } else {
    choose("");
  }
});
$("file").addEventListener("cancel", () => choose(""));
$("bundled").addEventListener("click", () => choose(""));
$("stop").addEventListener("click", () => Module.ccall("korvelleClose", null, [], []));
$("again").addEventListener("click", () => location.reload());
$("download").addEventListener("click", () => {
  let bytes;
  try {
    bytes = Module.FS.readFile("/log.txt");
  } catch (e) {
    bytes = new Uint8Array(0);
  }
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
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
  if (!$("choice").hidden) dropped(event.dataTransfer);
});

// SDL listens for keys on the whole window and takes every one it hears.
// This filter, ahead of it, lets through only the keys the program reads,
// and only while a run is going, no box is up and no control of the page
// has the focus; every other key does what it does in any page. A key the
// program saw go down is always let up, so that none stays held.
const keysDown = new Set();
function noControlFocused() {
  const focused = document.activeElement;
  return !focused || focused === document.body || focused === $("canvas");
}
function filterKey(event) {
  const forProgram = running && !boxOpen && programKeys.has(event.code) && noControlFocused();
  if (event.type === "keydown" && forProgram) {
    keysDown.add(event.code);
    event.preventDefault();
    return;
  }
  if (event.type === "keyup" && keysDown.delete(event.code)) return;
  if (event.type === "keypress" && forProgram) return;
  event.stopImmediatePropagation();
}
for (const type of ["keydown", "keyup", "keypress"]) window.addEventListener(type, filterKey, { capture: true });
