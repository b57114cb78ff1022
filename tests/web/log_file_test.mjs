// The player's tab's log.txt (web/log_file.mjs) under Node, fed as the
// program's stdio feeds it: whole lines, lines cut across writes, and runs
// far past what the tab keeps.
//   node log_file_test.mjs LOG-FILE-MODULE   (web/log_file.mjs)
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { check, finish } from "./check.mjs";

const { makeLogFile } = await import(pathToFileURL(resolve(process.argv[2])).href);
const text = (bytes) => Buffer.from(bytes).toString("latin1");
const line = (n) => `[09:05:07][INFO]\tline ${n}\n`;

// Feeds COUNT lines to a fresh log, in writes of the given sizes in turn
// (0: each line in one write); the log and every byte fed.
function feed(count, sizes = [0]) {
  const log = makeLogFile();
  const all = Buffer.from(Array.from({ length: count }, (_, n) => line(n)).join(""), "latin1");
  let at = 0;
  let turn = 0;
  while (at < all.length) {
    const size = sizes[turn++ % sizes.length] || all.indexOf(10, at) + 1 - at;
    log.write(new Int8Array(all.buffer, all.byteOffset + at, Math.min(size, all.length - at)));
    at += size;
  }
  return { log, all };
}

// Below the bound the file is every byte written, however the writes cut it,
// with the unfinished line at its end.
for (const [what, sizes] of [["whole lines", [0]], ["one byte at a time", [1]], ["cut across lines", [7, 3000, 1]]]) {
  const { log, all } = feed(2000, sizes);
  check(`below the bound, ${what}: log.txt is every byte written`, text(log.bytes()) === text(all));
}
{
  const log = makeLogFile();
  const written = "[09:05:07][INFO]\tdone\n[09:05:07][INFO]\thalf";
  log.write(Buffer.from(written, "latin1"));
  check("an unfinished line is read at the end, as a file holds it",
    text(log.bytes()) === written && log.size() === written.length);
  const long = "x".repeat(300000) + "\n";
  log.write(Buffer.from(long, "latin1"));
  check("a line longer than a block is kept whole", text(log.bytes()).endsWith("half" + long));
}

// Far past the bound: the first lines, one line of its own saying how many
// are left out, then the latest lines, in order, every line accounted for.
for (const count of [300000, 1000000]) {
  const { log } = feed(count, [4096]);
  const lines = text(log.bytes()).split("\n").slice(0, -1);
  const notes = lines.filter((l) => /^\.\.\. \d+ lines left out \.\.\.$/.test(l));
  const at = lines.indexOf(notes[0]);
  const leftOut = Number(notes[0]?.split(" ")[1]);
  const number = (l) => Number(l.split(" ").at(-1));
  check(`${count} lines: log.txt stays under 4.5 MB`, log.size() < 4.5 * 1024 * 1024, `${log.size()} bytes`);
  check(`${count} lines: one line in place of those left out, not in the log's form`,
    notes.length === 1 && !notes[0].startsWith("["), JSON.stringify(notes));
  check(`${count} lines: the first lines from the first, up to the note`,
    lines.slice(0, at).every((l, n) => l === line(n).slice(0, -1)) && at > 1000);
  check(`${count} lines: after it the latest, in order, to the last`,
    lines.slice(at + 1).every((l, n) => number(l) === at + leftOut + n) && number(lines.at(-1)) === count - 1);
  check(`${count} lines: the note counts every line left out`, lines.length - 1 + leftOut === count);
}
{
  const { log } = feed(300000);
  log.clear();
  log.write(Buffer.from(line(0), "latin1"));
  check("emptied (as the program's open does), it starts again with no note", text(log.bytes()) === line(0));
}

finish();
