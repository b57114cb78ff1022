// Pictures of the run: a PNG of the display, and an animated GIF of the
// last 5 seconds replayed from the timeline.
import { encodeGif } from "./gif.js";
import { $, playRate, sameBytes } from "./state.js";
import { stopAll } from "./run.js";
import { updateViews } from "./views.js";

export function pngBlob() {
  return new Promise((resolve) => $("display").toBlob(resolve, "image/png"));
}

// The last 5 seconds of the run (2,500 instructions), replayed from the
// timeline: a frame for every 20 ms (10 instructions) whose display
// differs from the one before, each shown as long as the machine showed it.
const gifSeconds = 5;
export function gifBytes(page) {
  stopAll(page);
  const m = page.machine;
  const end = m.count();
  const start = Math.max(0, end - gifSeconds * 1000 * playRate);
  const every = 10;
  m.seek(start);
  const frames = [];
  let previous = null;
  for (let at = start; ; at += every) {
    m.seek(Math.min(at, end));
    const pixels = m.display();
    if (previous && sameBytes(pixels, previous.small)) previous.delay += 2;
    else {
      previous = { small: pixels, delay: 2 };
      frames.push(previous);
    }
    if (at >= end) break;
  }
  m.seek(end);
  updateViews(page);
  const big = frames.map((f) => {
    const pixels = new Uint8Array(256 * 128);
    for (let i = 0; i < pixels.length; i++) pixels[i] = f.small[((i / 256 / 4) | 0) * 64 + ((i % 256) >> 2)];
    return { pixels, delay: f.delay };
  });
  return encodeGif(256, 128, big);
}
