// The workbench module's assembly data under Node, through
// web/workbench/src/module.js as the page calls it: the symbols, the line
// places taken from the listing's source lines, and the instruction table
// with its descriptions.
//   node workbench_module_test.mjs DIR   (DIR: korvelle-workbench.js and .wasm)
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { check, finish } from "./check.mjs";
import { openWorkbenchModule } from "../../web/workbench/src/module.js";

const dir = process.argv[2];
const factory = createRequire(import.meta.url)(`${dir}/korvelle-workbench.js`);
const wasmBinary = readFileSync(`${dir}/korvelle-workbench.wasm`);
globalThis.createWorkbenchModule = () => factory({ wasmBinary });
const workbench = await openWorkbenchModule();

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// Two lines of the same text, a label on a line of its own, a constant
// made of a label: each place and each symbol names its own line.
const source = "SPEED = 3\nloop: ADD V1, SPEED\n  ADD V1, SPEED\nhere:\n  ADD V1, SPEED\nNEXT = here + 2\n  JP loop\n";
const assembled = workbench.assemble(source, "t.asm");
check("the source assembles", assembled.ok, assembled.text);
const places = [
  { line: 2, address: 0x200, length: 2 },
  { line: 3, address: 0x202, length: 2 },
  { line: 5, address: 0x204, length: 2 },
  { line: 7, address: 0x206, length: 2 },
];
check("each line that made bytes is placed by its own source line", same(assembled.places, places),
  JSON.stringify(assembled.places));
const symbols = [
  { name: "SPEED", value: 3, kind: "constant", line: 1 },
  { name: "loop", value: 0x200, kind: "label", line: 2 },
  { name: "here", value: 0x204, kind: "label", line: 4 },
  { name: "NEXT", value: 0x206, kind: "constant", line: 6 },
];
check("symbols() gives name, value, kind and line of each, in line order", same(workbench.symbols(), symbols),
  JSON.stringify(workbench.symbols()));

const broken = workbench.assemble("ok: CLS\n  FOO\nlater: RET\nX = nowhere\n", "t.asm");
check("a source with errors has no places", !broken.ok && broken.places.length === 0);
check("and keeps the names defined without an error",
  same(workbench.symbols().map((s) => [s.name, s.value, s.line]), [["ok", 0x200, 1], ["later", 0x204, 3]]),
  JSON.stringify(workbench.symbols()));

const table = workbench.instructions();
check("instructions() lists the 35 forms of the instruction table", table.length === 35, `${table.length}`);
check("each with its mnemonic, operands, word and description",
  table.every((f) => f.mnemonic && typeof f.operands === "string" && /^[0-9A-FXYN]{4}$/.test(f.word) &&
    f.description.length > 5), JSON.stringify(table.find((f) => !(f.description.length > 5))));
const keyWait = table.find((f) => f.word === "FX0A");
check("LD Vx, K says that this machine does not wait",
  keyWait && keyWait.mnemonic === "LD" && keyWait.operands === "Vx, K" && /does not wait/i.test(keyWait.description),
  JSON.stringify(keyWait));
const shifts = workbench.describe("shr");
check("describe() gives every form of a mnemonic, case ignored",
  same(shifts.map((f) => [f.operands, f.word]), [["Vx", "8X06"], ["Vx, Vy", "8XY6"]]), JSON.stringify(shifts));
check("the shift with Vy says that Vy is ignored", /Vy is ignored/.test(shifts[1].description));
check("describe() of no mnemonic is empty", workbench.describe("nope").length === 0);
finish();
