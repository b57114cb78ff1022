// The page around the program: what the desktop's window, dialog, message
// box and files become in a browser. korvelle.js reads Module from here.
"use strict";

const $ = (id) => document.getElementById(id);
const bundledRoms = ["pong", "keypad"];
// The keys the program reads, which must not scroll the page.
const programKeys = new Set(["Digit1", "Digit2", "Digit3", "Digit4", "KeyQ", "KeyW", "KeyE", "KeyR",
                             "KeyA", "KeyS", "KeyD", "KeyF", "KeyZ", "KeyX", "KeyC", "KeyV", "Escape",
                             "Space", "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight"]);
let boxOpen = false;
let pendingEnd = null;

function appendLog(line) {
  const panel = $("log");
  panel.append(line + "\n");
  panel.scrollTop = panel.scrollHeight;
}

function setStatus(text) {
  $("status").textContent = text;
}

// The choice is made once: a file, the bundled game, or a cancel.
let chosen = false;
function choose(path) {
  if (chosen) return;
  chosen = true;
  $("choice").hidden = true;
  $("stop").disabled = false;
  setStatus(path ? "Running " + path.replace("/chosen/", "") : "Running the bundled game (rom/pong)");
  $("canvas").focus();
  Module.ccall("korvelleChoose", null, ["string"], [path]);
}

// A file from the chooser or a drop goes into the page's file system and is
// read from there by the program, with its own limits.
function chooseFile(file) {
  file.arrayBuffer().then((bytes) => {
    const FS = Module.FS;
    try { FS.mkdir("/chosen"); } catch (e) { /* made already */ }
    const path = "/chosen/" + file.name.replace(/\//g, "_");
    FS.writeFile(path, new Uint8Array(bytes));
    choose(path);
  });
}

function showEnd(status) {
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
  if (!$("choice").hidden && event.dataTransfer.files.length > 0) chooseFile(event.dataTransfer.files[0]);
});
window.addEventListener("keydown", (event) => {
  if (programKeys.has(event.code) && event.target.tagName !== "BUTTON") event.preventDefault();
}, { capture: true });
