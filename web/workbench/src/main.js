// The workbench page: the editor, the machine's views and controls, files
// and pictures, and window.korvelleWorkbench, each in a module of its own
// around the one state object of state.js. The machine, the assembler and
// the disassembler are korvelle-workbench.wasm's; the page only shows and
// steers them.
import { installApi } from "./api.js";
import { listExamples, setUpControls } from "./controls.js";
import { createEditor } from "./editor.js";
import { exampleText, examplesList, keptName, openAsNewFile, setUpFiles, sharedSource, showFile } from "./files.js";
import { setUpKeys } from "./keys.js";
import { openWorkbenchModule } from "./module.js";
import { createPage, status } from "./state.js";
import { setAside, startingFile } from "./store.js";
import { setUpRunBack } from "./run_back.js";
import { setUpSpriteEditor } from "./sprite_editor.js";
import { setUpSymbolList } from "./symbol_list.js";
import { setUpWatches } from "./watch.js";
import { setUpWritingAids } from "./writing_aids.js";

const page = createPage(await openWorkbenchModule());
createEditor(page);
setUpSymbolList(page);
setUpWritingAids(page);
setUpSpriteEditor(page);
setUpRunBack(page);
setUpWatches(page);
setUpKeys(page);
setUpControls(page);
setUpFiles(page);
const examples = await examplesList();
listExamples(examples);
installApi(page);

// The file to start with: a share link's (as a new file), else the one
// this tab had open, else the one opened last, else the bundled Pong as a
// new file. Whatever went wrong on the way is said in the status.
const shared = await sharedSource();
let kept = null;
try {
  kept = startingFile();
} catch (error) {
  setAside.push(`The files kept in the browser could not be read: ${error.message}.`);
}
if (shared?.source !== undefined) openAsNewFile(page, keptName(shared.name ?? "shared"), shared.source);
else if (kept) showFile(page, kept);
else {
  const first = examples.includes("pong.asm") ? "pong.asm" : examples[0];
  openAsNewFile(page, first ? first.replace(/\.asm$/, "") : "untitled", first ? await exampleText(first) : "");
}
const notes = [...(shared?.error ? [shared.error] : []), ...setAside];
if (notes.length > 0) status(page, notes.join(" "));
document.body.dataset.ready = "true";
