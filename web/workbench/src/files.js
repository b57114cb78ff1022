// Files in and out: the files kept in the browser and their list, opening
// a source or a ROM, the downloads, the bundled examples, the share link
// and Play in Korvelle.
import { breakpointLines, placeBreakpoint } from "./breakpoints.js";
import * as checks from "./checks.js";
import { setSource } from "./editor.js";
import { shareFragment, sourceOfFragment } from "./share.js";
import { $, status } from "./state.js";
import { updateViews } from "./views.js";
import { createFile, deleteFile, listFiles, onOtherTab, opened, readFile, save } from "./store.js";

export function offer(bytes, fileName, type) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = fileName;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

// A name from elsewhere (a file on the disk) made one the page keeps.
export function keptName(name) {
  const kept = name.replace(/[/\\:*?"<>|\u0000-\u001f]/g, "_").trim().replace(/^\.+/, "").slice(0, 80).trim();
  return kept || "untitled";
}

// A file whose name ends .asm (or .s, .txt) is source; anything else a ROM,
// opened as the source that korvelle-dis makes of it.
export async function openFile(page, file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const base = keptName(file.name.replace(/\.[^.]*$/, ""));
  if (/\.(asm|s|txt)$/i.test(file.name)) {
    if (openAsNewFile(page, base, new TextDecoder().decode(bytes))) status(page, `Opened ${file.name}.`);
    return;
  }
  if (bytes.length > 3584) {
    status(page, `${file.name} is larger than the 3584 bytes of the program area, and was not opened.`);
    return;
  }
  if (openAsNewFile(page, base, `; Disassembled from ${file.name}\n` + page.machine.disassemble(bytes)))
    status(page, `Opened the ROM ${file.name} as its disassembly.`);
}

// The bundled games' sources, listed at build time in examples.json.
export const examplesList = () => fetch("examples/examples.json").then((r) => r.json(), () => []);
export const exampleText = (example) => fetch(`examples/${example}`).then((r) => r.text());

// Opens the player in a new tab and, once its program waits for a choice,
// hands it the ROM as a chosen file.
export function playInKorvelle(page) {
  if (!page.assembled.ok) {
    status(page, "The source has errors: there is no ROM to play.");
    return null;
  }
  const bytes = page.assembled.bytes;
  const name = page.name;
  const player = window.open("index.html", "_blank");
  if (!player) {
    status(page, "The browser did not open the player's tab.");
    return null;
  }
  // The player takes the ROM as a chosen file once its script is there.
  const giveUp = performance.now() + 20000;
  const handOver = () => {
    if (player.closed) return;
    if (typeof player.korvellePlay !== "function") {
      if (performance.now() < giveUp) setTimeout(handOver, 100);
      else status(page, "The player's tab did not take the ROM: play the downloaded ROM there instead.");
      return;
    }
    player.korvellePlay(name, bytes);
  };
  handOver();
  return player;
}

export async function share(page) {
  const fragment = await shareFragment(page.editor.state.doc.toString(), page.name);
  window.history.replaceState(null, "", fragment);
  const link = $("share-link");
  link.hidden = false;
  link.value = location.href;
  link.select();
  try {
    await navigator.clipboard.writeText(location.href);
    status(page, "The share link is in the address bar and on the clipboard.");
  } catch {
    status(page, "The share link is in the address bar and in the box beside the button.");
  }
  return location.href;
}

// The source of the page's share link: null when it has none, else
// { source } or { error }. Once read, the link leaves the address bar, so
// that a reload opens the work rather than the link again.
export async function sharedSource() {
  const shared = await sourceOfFragment(location.hash);
  if (shared !== null) window.history.replaceState(null, "", location.pathname + location.search);
  return shared;
}

// ---- the files kept in the browser ---------------------------------------

// Shows the file record (as store.js keeps it) in the editor, as the file
// this tab has open.
export function showFile(page, file) {
  page.file = { id: file.id, version: file.version };
  page.seed = file.seed;
  $("seed").value = String(file.seed);
  page.machine.setSeed(file.seed);
  setSource(page, file.source, file.name);
  for (const line of file.breakpoints) placeBreakpoint(page, line, true);
  opened(file.id);
  hideOffer();
  listKept(page);
}

// A source opened from elsewhere (an example, a file from the disk, a
// share link) becomes a new file of its own, so that no file is replaced.
export function openAsNewFile(page, name, source) {
  leaveFile(page);
  try {
    showFile(page, createFile({ name, source }));
    return true;
  } catch (error) {
    // Storage refused it: the source is shown all the same, in no file.
    page.file = null;
    setSource(page, source, name);
    status(page, `${name} could not be kept in the browser (${storageWhy(error)}); it is open here, unsaved: download it to keep it.`);
    return false;
  }
}

const storageWhy = (error) => (error.name === "QuotaExceededError" ? "the browser's storage for this site is full" : error.message);

// Saves now what waits to be saved, and says if it failed.
export function flushSave(page) {
  afterSave(page, save(page));
}

// Before another file opens: what this tab holds is saved, and when another
// tab saved a different version meanwhile, this one is kept as a new file
// beside it rather than left behind.
function leaveFile(page) {
  const result = save(page);
  if (!result.conflict) return afterSave(page, result);
  try {
    const kept = createFile({ name: page.name, source: page.editor.state.doc.toString(), seed: page.seed, breakpoints: breakpointLines(page) });
    status(page, `Another tab had saved a different version of ${page.name}: this tab's is kept as ${kept.name}.`);
  } catch (error) {
    status(page, `This tab's version of ${page.name} could not be kept (${storageWhy(error)}).`);
  }
}

function afterSave(page, result) {
  if (result.ok) {
    if (page.saveFailed) status(page, `${page.name} is saved in the browser again.`);
    page.saveFailed = false;
    listKept(page);
  } else if (result.conflict) {
    offerBoth(page, `Another tab saved a different version of ${result.conflict.name} since this one opened it.`, result.conflict);
  } else {
    page.saveFailed = true;
    status(page, `${page.name} could not be saved in the browser: ${result.why}. The work stays in this page: download it, or delete other files to make room.`);
  }
}

// Another tab's version of the file: load it, or keep this one (as a new
// file beside it, so that neither is lost).
function offerBoth(page, text, theirs) {
  page.conflict = theirs;
  $("offer-text").textContent = `${text} Load that version here, or keep this one as a new file?`;
  $("offer").hidden = false;
}
function hideOffer() {
  $("offer").hidden = true;
}

export function loadTheirs(page) {
  const file = readFile(page.file.id);
  if (file) showFile(page, file);
}
export function keepMine(page) {
  const breakpoints = breakpointLines(page);
  // This tab's version leaves its file as it is, and goes to a new one.
  page.file = null;
  if (openAsNewFile(page, page.name, page.editor.state.doc.toString())) {
    for (const line of breakpoints) placeBreakpoint(page, line, true);
    status(page, `This version is kept as ${page.name}.`);
  }
}

// The list of files kept, the one open chosen.
export function listKept(page) {
  const list = $("files");
  const files = listFiles();
  list.replaceChildren(...files.map((f) => new Option(f.name, f.id, false, f.id === page.file?.id)));
  if (!page.file) list.prepend(new Option(`${page.name} (not kept)`, "", true, true));
  if (document.activeElement !== $("file-name")) $("file-name").value = page.name;
}

export function keptNames() {
  return listFiles().map((f) => f.name);
}

export function renameFile(page, name) {
  const wanted = checks.fileName(name.trim(), "A file's name");
  if (wanted === page.name) return;
  if (keptNames().includes(wanted)) throw new Error(`a file named ${wanted} is kept already`);
  page.name = wanted;
  flushSave(page);
  updateViews(page);
  status(page, `Renamed to ${wanted}.`);
}

export function setUpFiles(page) {
  page.afterSave = (result) => afterSave(page, result);
  // What waits to be saved is saved as the page goes (a reload, a closed tab).
  window.addEventListener("pagehide", () => flushSave(page));
  onOtherTab((id, value) => {
    if (id !== page.file?.id) {
      listKept(page);
      return;
    }
    if (value === null) {
      // Deleted there: this tab keeps it, saved again at once.
      page.file.version = 0;
      flushSave(page);
      status(page, `${page.name} was deleted in another tab; this tab keeps it.`);
      return;
    }
    const theirs = readFile(id);
    if (theirs && theirs.version !== page.file.version && theirs.source !== page.editor.state.doc.toString())
      offerBoth(page, `Another tab changed ${theirs.name}.`, theirs);
    else if (theirs) page.file.version = theirs.version;
  });
  $("files").addEventListener("change", () => {
    const file = $("files").value && readFile($("files").value);
    if (!file) return;
    leaveFile(page);
    showFile(page, file);
    status(page, `Opened ${file.name}.`);
  });
  $("file-name").addEventListener("change", () => {
    try {
      renameFile(page, $("file-name").value);
    } catch (error) {
      $("file-name").value = page.name;
      status(page, `Not renamed: ${error.message}.`);
    }
  });
  $("new-file").addEventListener("click", () => openAsNewFile(page, "untitled", ""));
  $("duplicate").addEventListener("click", () => {
    const source = page.editor.state.doc.toString();
    const breakpoints = breakpointLines(page);
    if (openAsNewFile(page, `${page.name} copy`, source)) {
      for (const line of breakpoints) placeBreakpoint(page, line, true);
      status(page, `Duplicated as ${page.name}.`);
    }
  });
  $("delete").addEventListener("click", () => {
    if (!page.file || !window.confirm(`Delete ${page.name} from the browser? This cannot be undone.`)) return;
    deleteFile(page.file.id);
    const gone = page.name;
    const next = listFiles()[0];
    if (next) showFile(page, next);
    else openAsNewFile(page, "untitled", "");
    status(page, `Deleted ${gone}.`);
  });
  $("load-theirs").addEventListener("click", () => loadTheirs(page));
  $("keep-mine").addEventListener("click", () => keepMine(page));
}
