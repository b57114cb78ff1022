// The page's buttons and fields, wired to the modules that act.
import * as checks from "./checks.js";
import { exampleText, offer, openAsNewFile, openFile, playInKorvelle, share } from "./files.js";
import { gifBytes, pngBlob } from "./pictures.js";
import { changeHolds, endReplay, pause, reset, run, seek, step, stepToFrame } from "./run.js";
import { $, status } from "./state.js";
import { scheduleSave } from "./store.js";

// As korvelle-run's --seed (checked by the caller): the run starts again.
export function setSeed(page, seed) {
  page.seed = seed;
  $("seed").value = String(seed);
  page.machine.setSeed(seed);
  scheduleSave(page);
  reset(page);
}

export function setSpeed(page, speed) {
  page.speed = speed;
  $("speed").value = speed;
}

// A count typed in a field, or null (with the reason in the status).
function typedCount(page, value, what) {
  try {
    return checks.count(value.trim(), what);
  } catch (error) {
    status(page, `${error.message}.`);
    return null;
  }
}

export function setUpControls(page) {
  const m = page.machine;
  const go = () => {
    const count = typedCount(page, $("goto").value, "The instruction to go to");
    if (count !== null) seek(page, count);
  };
  $("run").addEventListener("click", () => (page.running ? pause(page) : run(page)));
  $("step").addEventListener("click", () => step(page, 1));
  $("frame").addEventListener("click", () => stepToFrame(page));
  $("back").addEventListener("click", () => {
    pause(page);
    seek(page, Math.max(0, m.count() - 1));
  });
  $("reset").addEventListener("click", () => reset(page));
  $("cancel").addEventListener("click", () => endReplay(page, true));
  $("forget").addEventListener("click", () => changeHolds(page, () => m.clearHoldsBack()));
  $("speed").addEventListener("change", () => setSpeed(page, $("speed").value));
  $("seed").addEventListener("change", () => {
    try {
      setSeed(page, checks.seed($("seed").value.trim(), "The seed"));
    } catch (error) {
      $("seed").value = String(page.seed);
      status(page, `Not a seed: ${error.message}.`);
    }
  });
  $("timeline").addEventListener("input", () => seek(page, Number($("timeline").value)));
  $("go").addEventListener("click", go);
  $("goto").addEventListener("keydown", (event) => {
    if (event.key === "Enter") go();
  });
  $("open").addEventListener("click", () => $("file").click());
  $("file").addEventListener("change", () => {
    if ($("file").files.length > 0) openFile(page, $("file").files[0]);
    $("file").value = "";
  });
  $("download-source").addEventListener("click", () =>
    offer(page.editor.state.doc.toString(), `${page.name}.asm`, "text/plain"));
  $("download-rom").addEventListener("click", () => {
    if (page.assembled.ok) offer(page.assembled.bytes, `${page.name}.ch8`, "application/octet-stream");
    else status(page, "The source has errors: there is no ROM to download.");
  });
  $("play").addEventListener("click", () => playInKorvelle(page));
  $("share").addEventListener("click", () => share(page));
  $("png").addEventListener("click", async () => offer(await pngBlob(), `${page.name}.png`, "image/png"));
  $("gif").addEventListener("click", () => offer(gifBytes(page), `${page.name}.gif`, "image/gif"));
  $("example").addEventListener("change", async () => {
    const example = $("example").value;
    if (!example) return;
    if (openAsNewFile(page, example.replace(/\.asm$/, ""), await exampleText(example)))
      status(page, `Opened the example ${example} as the new file ${page.name}.`);
    $("example").value = "";
  });
}

export function listExamples(examples) {
  for (const example of examples) {
    const option = document.createElement("option");
    option.value = example;
    option.textContent = example;
    $("example").append(option);
  }
}
