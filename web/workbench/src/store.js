// The files kept in the browser: each under a local-storage key of its own
// as { name, source, seed, breakpoints, version }, saved a moment after each
// change. A tab remembers the file it has open across a reload (session
// storage); a new tab opens the file opened last. A save never overwrites
// a version another tab saved meanwhile: the page offers both instead. A
// kept value that does not fit is set aside under a key of its own, with a
// message, and the page starts without it.
import { breakpointLines } from "./editor_fields.js";
import * as checks from "./checks.js";

const filePrefix = "korvelle-workbench-file:";
const asidePrefix = "korvelle-workbench-set-aside:";
const lastKey = "korvelle-workbench-last";
const tabKey = "korvelle-workbench-tab";
// Where earlier versions of the page kept their one piece of work.
const oldKey = "korvelle-workbench";

// Reasons a kept value was set aside, for the status at start.
export const setAside = [];

function fits(value) {
  if (!value || typeof value !== "object") return "it is not a record";
  if (typeof value.source !== "string") return "its source is not a text";
  try {
    checks.fileName(value.name);
    if (value.seed !== undefined) checks.seed(value.seed, "its seed");
  } catch (error) {
    return error.message;
  }
  if (value.breakpoints !== undefined && (!Array.isArray(value.breakpoints) || !value.breakpoints.every((l) => Number.isInteger(l) && l >= 1)))
    return "its breakpoints are not a list of line numbers";
  return null;
}

function putAside(key, text, why) {
  try {
    localStorage.setItem(asidePrefix + key + ":" + Date.now(), text);
    localStorage.removeItem(key);
    setAside.push(`A value kept in the browser (${key}) did not fit and was set aside: ${why}.`);
  } catch {
    setAside.push(`A value kept in the browser (${key}) did not fit and is left out: ${why}.`);
  }
}

// The file of id as kept, or null; one that does not fit is set aside.
export function readFile(id) {
  const key = filePrefix + id;
  const text = localStorage.getItem(key);
  if (text === null) return null;
  let value = null;
  try {
    value = JSON.parse(text);
  } catch {
    putAside(key, text, "it is not JSON");
    return null;
  }
  const why = fits(value);
  if (why) {
    putAside(key, text, why);
    return null;
  }
  return { id, version: 0, seed: 1, breakpoints: [], ...value };
}

// Every file kept, by name.
export function listFiles() {
  const files = [];
  for (let i = 0; i < localStorage.length; i++) {
    const key = localStorage.key(i);
    if (key?.startsWith(filePrefix)) files.push(key.slice(filePrefix.length));
  }
  return files.map(readFile).filter(Boolean).sort((a, b) => a.name.localeCompare(b.name));
}

// name, or "name (2)", "name (3)"… when a file has it already.
export function freeName(name) {
  const taken = new Set(listFiles().map((f) => f.name));
  if (!taken.has(name)) return name;
  for (let n = 2; ; n++) if (!taken.has(`${name} (${n})`)) return `${name} (${n})`;
}

function write(id, record) {
  localStorage.setItem(filePrefix + id, JSON.stringify(record));
}

// A new file kept; returns its record (version 1), or throws as
// localStorage does when it is full.
export function createFile({ name, source, seed = 1, breakpoints = [] }) {
  const id = Date.now().toString(36) + Math.random().toString(36).slice(2, 8);
  const record = { name: freeName(name), source, seed, breakpoints, version: 1 };
  write(id, record);
  return { id, ...record };
}

export function deleteFile(id) {
  localStorage.removeItem(filePrefix + id);
}

// The file this tab had open, or the one opened last, or the work of an
// earlier version of the page (made a file), or null.
export function startingFile() {
  const old = localStorage.getItem(oldKey);
  if (old !== null) {
    try {
      const value = JSON.parse(old);
      const why = fits({ name: "untitled", ...value });
      if (why) putAside(oldKey, old, why);
      else {
        const file = createFile({ name: "untitled", ...value });
        localStorage.removeItem(oldKey);
        return file;
      }
    } catch (error) {
      if (error instanceof SyntaxError) putAside(oldKey, old, "it is not JSON");
    }
  }
  for (const id of [sessionStorage.getItem(tabKey), localStorage.getItem(lastKey)]) {
    const file = id && readFile(id);
    if (file) return file;
  }
  return null;
}

// This tab has the file of id open.
export function opened(id) {
  try {
    sessionStorage.setItem(tabKey, id);
    localStorage.setItem(lastKey, id);
  } catch {
    // Only which file a reload opens is lost.
  }
}

// Saves a moment after the last change; page.afterSave, when set, hears
// how it went.
export function scheduleSave(page) {
  clearTimeout(page.saveTimer);
  page.saveTimer = setTimeout(() => page.afterSave?.(save(page)), 300);
}

// The page's file as it stands, kept: { ok } or { ok: false, why } with the
// reason in words, or { ok: false, conflict } when another tab saved the
// file since this tab read it.
export function save(page) {
  clearTimeout(page.saveTimer);
  const file = page.file;
  if (!file) return { ok: true };
  const record = {
    name: page.name, source: page.editor.state.doc.toString(), seed: page.seed,
    breakpoints: breakpointLines(page.editor.state), version: file.version + 1,
  };
  let stored = null;
  try {
    stored = JSON.parse(localStorage.getItem(filePrefix + file.id) || "null");
  } catch {
    stored = null;
  }
  const same = stored && ["name", "source", "seed"].every((k) => stored[k] === record[k]) &&
    JSON.stringify(stored.breakpoints) === JSON.stringify(record.breakpoints);
  if (same) {
    // Nothing to write: this tab holds what is kept, whoever kept it.
    file.version = stored.version;
    return { ok: true };
  }
  if (stored && stored.version !== file.version) return { ok: false, conflict: stored };
  try {
    write(file.id, record);
  } catch (error) {
    return { ok: false, why: `${error.name === "QuotaExceededError" ? "the browser's storage for this site is full" : error.message}` };
  }
  file.version = record.version;
  file.name = record.name;
  return { ok: true };
}

// Another tab's change of the file of id comes through storage events.
export function onOtherTab(handler) {
  window.addEventListener("storage", (event) => {
    if (event.key?.startsWith(filePrefix)) handler(event.key.slice(filePrefix.length), event.newValue);
  });
}
