// The run loop and every control that moves the machine: load, reset, step,
// step to frame, run at Play or Fast, pause, seek, and the replay of the
// run after a change of keys, worked out in slices so that the page keeps
// answering. Every control acts on a paused machine: it pauses a run, and
// ends a replay, before it acts.
import { applyBreakpoints } from "./breakpoints.js";
import { mostCount } from "./checks.js";
import { hex, playRate, sameBytes, status } from "./state.js";
import { lineOf, snapshotOf, updateViews, whereText } from "./views.js";

// How far Step to frame looks for the end of a frame's wait.
export const frameSearch = 1000000;
// A replay slice takes about this long, and the page answers in between.
const replaySliceMs = 50;

// Loads the last assembly into the machine, a fresh run.
export function loadAssembled(page) {
  stopAll(page);
  page.loaded = { bytes: page.assembled.bytes, places: page.assembled.places };
  const placed = page.machine.load(page.loaded.bytes);
  applyBreakpoints(page);
  page.memoryBefore = page.machine.memory();
  stopped(page, page.machine.modes.ran, null);
  status(page, placed ? "" : `The ROM's ${page.loaded.bytes.length} bytes do not fit the 3584 bytes of the program area.`);
  updateViews(page);
}

// A new assembly of the editor's text: loaded at once when the run has not
// begun, else kept for Reset.
export function assembledAgain(page) {
  if (!page.assembled.ok) return;
  if (!sameBytes(page.assembled.bytes, page.loaded.bytes)) {
    if (page.machine.count() === 0 && !page.running && !page.replay) loadAssembled(page);
    else status(page, "The source has changed: Reset runs the new ROM.");
  } else {
    page.loaded.places = page.assembled.places;
    applyBreakpoints(page);
    updateViews(page);
  }
}

export function reset(page) {
  stopAll(page);
  if (page.assembled.ok) loadAssembled(page);
  else {
    page.machine.reset();
    page.memoryBefore = page.machine.memory();
    stopped(page, page.machine.modes.ran, null);
    updateViews(page);
  }
}

// A run checks the breakpoint of its first instruction too, unless the
// machine stands where a breakpoint stopped it: Run from there goes on.
// (A breakpoint on the first instruction of the ROM stops Run from Reset.)
function firstCheck(page) {
  return page.breakpointCount === page.machine.count() ? 0 : page.machine.modes.checkFirst;
}

// What stopped a run, kept for the status and for the next run.
function stopped(page, stop, text = stopText(page, stop)) {
  page.stoppedBy = text;
  page.breakpointCount = stop === page.machine.modes.breakpoint ? page.machine.count() : -1;
}

// Why a run stopped, in words, kept for the status.
function stopText(page, stop) {
  const { modes } = page.machine;
  const at = snapshotOf(page);
  if (stop === modes.breakpoint) {
    const line = lineOf(page, at.pc);
    return `Breakpoint at 0x${hex(at.pc, 3)}${line !== null ? `, line ${line}` : ""}, instruction ${at.count}`;
  }
  if (stop === modes.frame) return `A frame ended: the program read a delay timer of 0, paused at ${whereText(page, at)}`;
  if (at.count >= mostCount) return `Stopped at ${mostCount} instructions, the most the workbench counts`;
  return null;
}

// Up to n instructions now, stopping as mode says; returns the run's stop.
export function step(page, n, mode = 0) {
  stopAll(page);
  const m = page.machine;
  const room = mostCount - m.count();
  if (n > room) {
    status(page, `The run stands at ${m.count()} instructions; ${n} more would pass ${mostCount}, the most the workbench counts.`);
    updateViews(page);
    return m.modes.ran;
  }
  page.memoryBefore = m.memory();
  const stop = m.run(n, mode === 0 ? 0 : mode | firstCheck(page));
  stopped(page, stop);
  status(page, "");
  updateViews(page);
  return stop;
}

export function stepToFrame(page) {
  const { modes } = page.machine;
  const stop = step(page, Math.min(frameSearch, mostCount - page.machine.count()), modes.stopAtFrame | modes.stopAtBreakpoints);
  if (stop === modes.ran)
    status(page, `The program read no delay timer of 0 in ${frameSearch.toLocaleString("en")} instructions.`);
}

// Anywhere in the run so far: from 0 to the furthest count it reached.
export function seek(page, count) {
  stopAll(page);
  page.memoryBefore = page.machine.memory();
  page.machine.seek(Math.min(Math.max(0, count), page.machine.furthest()));
  page.stoppedBy = null;
  status(page, "");
  updateViews(page);
}

// Runs at the page's speed until paused, a breakpoint, or the count until.
export function run(page, until = mostCount) {
  if (page.running) return;
  endReplay(page);
  const m = page.machine;
  const { modes } = m;
  page.runUntil = Math.min(until, mostCount);
  if (m.count() >= page.runUntil) {
    stopped(page, modes.ran);
    updateViews(page);
    return;
  }
  let check = firstCheck(page);
  page.running = true;
  page.stoppedBy = null;
  page.memoryBefore = m.memory();
  status(page, "");
  let last = performance.now();
  let owed = 0;
  let slice = 20000;
  const runSome = (steps) => {
    const stop = m.run(steps, modes.stopAtBreakpoints | check);
    check = modes.checkFirst;
    return stop;
  };
  const session = (page.runSession = {});
  // The page's clock, not the frame's time stamp, which may run ahead of it.
  const frame = () => {
    if (!page.running || page.runSession !== session) return;
    const now = performance.now();
    let stop = modes.ran;
    if (page.speed === "fast") {
      // As many instructions as fit in most of a frame, in slices sized to
      // take a few milliseconds each, so that a pause or a key is seen soon.
      const start = performance.now();
      while (performance.now() - start < 12 && stop === modes.ran && m.count() < page.runUntil) {
        const sliceStart = performance.now();
        stop = runSome(Math.min(slice, page.runUntil - m.count()));
        const took = performance.now() - sliceStart;
        if (took < 2) slice = Math.min(slice * 2, 1 << 22);
        else if (took > 6) slice = Math.max(slice >> 1, 1000);
      }
    } else {
      // What the time since the last frame owes, at most a tenth of a
      // second of it (a tab in the background is not caught up in a rush).
      owed += Math.min(now - last, 100) * playRate;
      last = now;
      const steps = Math.min(Math.floor(owed), page.runUntil - m.count());
      owed -= Math.floor(owed);
      if (steps > 0) stop = runSome(steps);
    }
    if (stop !== modes.ran || m.count() >= page.runUntil) {
      page.running = false;
      stopped(page, stop, stopText(page, stop) ?? (until < mostCount ? `Stopped at instruction ${m.count()}, as asked` : null));
    }
    updateViews(page);
    if (page.running) requestAnimationFrame(frame);
  };
  updateViews(page);
  requestAnimationFrame(frame);
}

export function pause(page) {
  if (!page.running) return;
  page.running = false;
  page.stoppedBy = null;
  updateViews(page);
}

// Pauses a run and ends a replay where it stands.
export function stopAll(page) {
  pause(page);
  endReplay(page);
  for (const stop of page.hooks.stop) stop(page);
}

// The keys change with change(), which calls the machine's *Back forms:
// when the change lies before the count, the machine goes back to a
// snapshot before it, and the run is worked out again up to where it stood,
// in slices of about 50 ms, with the progress in the status and Cancel to
// stop it there. A replay under way keeps its target.
export function changeHolds(page, change) {
  const m = page.machine;
  const target = page.replay ? page.replay.target : m.count();
  if (page.replay) clearTimeout(page.replay.timer);
  page.replay = null;
  change();
  if (m.count() < target) {
    pause(page);
    page.replay = { from: m.count(), target, slice: 20000, timer: 0 };
    replaySlice(page);
  } else if (!page.running) updateViews(page);
}

function replaySlice(page) {
  const replay = page.replay;
  if (!replay) return;
  const m = page.machine;
  const began = performance.now();
  // Eight pieces at most, so that a slice ends even where the clock does
  // not move (a page whose clock a test holds still).
  for (let piece = 0; piece < 8 && performance.now() - began < replaySliceMs && m.count() < replay.target; piece++) {
    const sliceStart = performance.now();
    m.seekSlice(replay.target, replay.slice);
    const took = performance.now() - sliceStart;
    if (took < 5) replay.slice = Math.min(replay.slice * 2, 1 << 24);
    else if (took > 20) replay.slice = Math.max(replay.slice >> 1, 1000);
  }
  if (m.count() >= replay.target) page.replay = null;
  else replay.timer = setTimeout(() => replaySlice(page), 0);
  updateViews(page);
}

// Ends a replay under way where it stands: the run is known up to there.
export function endReplay(page, cancelled = false) {
  if (!page.replay) return;
  clearTimeout(page.replay.timer);
  const { target } = page.replay;
  page.replay = null;
  if (cancelled) {
    status(page, `Cancelled: the run with the changed keys is worked out up to instruction ${page.machine.count()} of ${target}.`);
  }
  updateViews(page);
}
