// korvelle-workbench.wasm as the page uses it: every call into the module,
// with the copying of bytes and texts across its memory, in one place.

// What runBack looks for, and its answers when it finds nothing; as the
// module's wbRunBack takes and gives them.
export const BACK_TO = Object.freeze({ breakpoint: 0, frame: 1, register: 2, memory: 3, none: -2, notYet: -3 });

// Opens the module; the machine in it starts with no ROM, seed 1.
export async function openWorkbenchModule() {
  const wasm = await createWorkbenchModule();
  const call = (name, ret, args, values) => wasm.ccall(name, ret, args, values);
  // bytes in the module's memory for the length of use(pointer), with a NUL
  // after them for the calls that take a text.
  const withBytes = (bytes, use) => {
    const pointer = wasm._malloc(bytes.length + 1);
    wasm.HEAPU8.set(bytes, pointer);
    wasm.HEAPU8[pointer + bytes.length] = 0;
    try {
      return use(pointer);
    } finally {
      wasm._free(pointer);
    }
  };
  const heap = (at, length) => wasm.HEAPU8.slice(at, at + length);
  // The module refuses bad arguments with a negative result (or 0 where it
  // answers 1 for done): an Error here.
  const refusedIf = (refused, name, ...args) => {
    if (refused) throw new Error(`the machine refused ${name}(${args.map(String).join(", ")}): counts are whole numbers of 0..2^53`);
  };
  const checked = (result, name, ...args) => (refusedIf(result < 0, name, ...args), result);
  const symbols = () => JSON.parse(call("wbSymbols", "string", [], []));
  let table = null;
  const instructions = () => (table ??= JSON.parse(call("wbInstructions", "string", [], [])));

  return {
    // The run's stop modes (stopAtBreakpoints, stopAtFrame, checkFirst, to
    // combine with |) and what a run returns (ran, breakpoint, frame), as
    // the module defines them. With stopAtBreakpoints a run stops before an
    // instruction at a breakpoint but not before its first one, so that Run
    // goes on from a breakpoint, unless checkFirst is given too.
    modes: Object.freeze(JSON.parse(call("wbModes", "string", [], []))),
    // korvelle-asm on text, its messages naming file: { ok, diagnostics,
    // places: [{ line, address, length }], text, bytes }.
    assemble(text, file) {
      const result = JSON.parse(withBytes(new TextEncoder().encode(text),
        (pointer) => call("wbAssemble", "string", ["number", "string"], [pointer, file])));
      result.bytes = heap(call("wbAssembledBytes", "number", [], []), call("wbAssembledSize", "number", [], []));
      result.places = result.places.map(([line, address, length]) => ({ line, address, length }));
      result.symbols = symbols();
      return result;
    },
    // The names the last assemble() defined, in line order:
    // [{ name, value, kind: "label" | "constant", line }]. A label's value is
    // its address; the list holds what was defined even when the source has
    // errors.
    symbols: () => symbols(),
    // The instruction table the assembler and disassembler share, for the
    // hover: [{ mnemonic, operands, word, description }], e.g. { mnemonic:
    // "LD", operands: "Vx, K", word: "FX0A", description: "Does not wait
    // ..." }. describe("ld") gives the forms of one mnemonic, case ignored.
    instructions: () => instructions(),
    describe: (mnemonic) => instructions().filter((form) => form.mnemonic === mnemonic.toUpperCase()),
    // korvelle-dis's source for a ROM image.
    disassemble: (bytes) =>
      withBytes(bytes, (pointer) => call("wbDisassemble", "string", ["number", "number"], [pointer, bytes.length])),
    // The assembler text of the word at address in the machine's memory.
    disassembleWord: (address) => call("wbDisassembleWord", "string", ["number"], [address]),
    // A new ROM and a reset; false (and nothing changed) past 3584 bytes.
    load: (bytes) => withBytes(bytes, (pointer) => call("wbLoad", "number", ["number", "number"], [pointer, bytes.length])) === 1,
    // A seed of 0..4294967295 for the next reset.
    setSeed: (seed) => refusedIf(call("wbSetSeed", "number", ["number"], [seed]) !== 1, "setSeed", seed),
    reset: () => call("wbReset", null, [], []),
    // A change of holds before the current count puts the machine back at a
    // snapshot; each returns the count it stood at, to seek back to (in
    // slices, with seekSlice). Counts are whole numbers of 0..2^53, keys
    // 0..15, and to is -1 or above from.
    addHoldBack: (key, from, to) => checked(call("wbAddHold", "number", ["number", "number", "number"], [key, from, to]), "addHold", key, from, to),
    releaseHoldBack: (key, at) => checked(call("wbReleaseHold", "number", ["number", "number"], [key, at]), "releaseHold", key, at),
    forgetHoldsFromBack: (count) => checked(call("wbForgetHoldsFrom", "number", ["number"], [count]), "forgetHoldsFrom", count),
    clearHoldsBack: () => call("wbClearHolds", "number", [], []),
    // [[key, from, to], ...], to -1 for a key never released.
    holds: () => JSON.parse(call("wbHolds", "string", [], [])),
    // At most steps instructions: why it stopped (one of modes' ran,
    // breakpoint, frame); count() says how far.
    run: (steps, mode) => checked(call("wbRun", "number", ["number", "number"], [steps, mode]), "run", steps, mode),
    seek: (count) => refusedIf(call("wbSeek", "number", ["number"], [count]) !== 1, "seek", count),
    // Towards count, replaying at most most instructions: the count reached.
    seekSlice: (count, most) => checked(call("wbSeekSlice", "number", ["number", "number"], [count, most]), "seekSlice", count, most),
    // Run back from the state before `before` to the latest breakpoint hit
    // (kind BACK_TO.breakpoint), frame (.frame: after a CLS or DRW), or
    // change of a register (.register, which 0..15 for V0..VF, 16 I, 17 DT)
    // or memory byte (.memory, which its address), replaying at most about
    // most instructions: the count found (the machine stands there), or
    // BACK_TO.none (nothing since the start) or BACK_TO.notYet (go on from
    // runBackReached()), the machine then where it stood.
    runBackSlice(kind, which, before, most) {
      const found = call("wbRunBack", "number", ["number", "number", "number", "number"], [kind, which, before, most]);
      // Only -1 is a refusal; none (-2) and not yet (-3) are answers.
      refusedIf(found === -1, "runBack", kind, which, before, most);
      return found;
    },
    runBackReached: () => call("wbRunBackReached", "number", [], []),
    // The same at once: the count found, or null.
    runBack(kind, which = 0) {
      for (let before = this.count(); ;) {
        const found = this.runBackSlice(kind, which, before, 2 ** 53);
        if (found !== BACK_TO.notYet) return found >= 0 ? found : null;
        before = this.runBackReached();
      }
    },
    // The timeline on or off (no snapshot kept but the first).
    setTimeline: (on) => call("wbSetTimeline", null, ["number"], [on ? 1 : 0]),
    count: () => call("wbCount", "number", [], []),
    furthest: () => call("wbFurthest", "number", [], []),
    setBreakpoint: (address, on) => call("wbSetBreakpoint", null, ["number", "number"], [address, on ? 1 : 0]),
    clearBreakpoints: () => call("wbClearBreakpoints", null, [], []),
    // V0..VF, I, PC, SP, DT, then the sixteen stack entries.
    registers() {
      const at = call("wbRegisters", "number", [], []) / 2;
      return wasm.HEAPU16.slice(at, at + 36);
    },
    memory: () => heap(call("wbMemory", "number", [], []), 4096),
    display: () => heap(call("wbDisplay", "number", [], []), 2048),
    // What korvelle-run --registers prints at this point.
    runnerText: () => call("wbRunnerText", "string", [], []),
  };
}
