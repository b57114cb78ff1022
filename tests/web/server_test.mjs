// The local server of the web build, run for real on a scratch site with
// links pointing in and out of it; requests go over raw sockets so that
// the malformed ones reach it as a browser or a hostile page would send them.
//   node server_test.mjs SERVER-SCRIPT   (web/serve.mjs)
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, symlinkSync, writeFileSync } from "node:fs";
import { connect, createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { check, finish } from "./check.mjs";

const serverScript = process.argv[2];
const scratch = mkdtempSync(join(tmpdir(), "korvelle-serve-"));
const site = join(scratch, "site");
mkdirSync(join(site, "rom"), { recursive: true });
writeFileSync(join(site, "index.html"), "<!DOCTYPE html><title>site</title>");
writeFileSync(join(site, "rom", "pong"), Buffer.from([0x12, 0x00]));
writeFileSync(join(scratch, "secret"), "outside the site");
symlinkSync(join(scratch, "secret"), join(site, "to-secret"));
symlinkSync(scratch, join(site, "to-parent"));
symlinkSync("/etc/passwd", join(site, "passwd"));
symlinkSync(join(site, "rom", "pong"), join(site, "to-pong"));
symlinkSync(join(site, "rom"), join(site, "to-rom"));
// Files that are not regular: a FIFO (a read of it waits for a writer that
// never comes), a socket, and a device where this system lets the test
// make one.
execFileSync("mkfifo", [join(site, "fifo")]);
symlinkSync(join(site, "fifo"), join(site, "to-fifo"));
const socketServer = createServer();
await new Promise((resolve) => socketServer.listen(join(site, "socket"), resolve));
let device = true;
try {
  execFileSync("mknod", [join(site, "device"), "c", "1", "3"], { stdio: "ignore" });
} catch {
  device = false;
  console.log("(no device in the site: this system does not let the test make one)");
}

const server = spawn("node", [serverScript, site, "0"], { stdio: ["ignore", "pipe", "inherit"] });
let serverEnded = null;
server.on("exit", (code, signal) => { serverEnded = `${code ?? signal}`; });
const address = await new Promise((resolve) => server.stdout.once("data", (data) => resolve(data.toString().trim())));
const port = Number(new URL(address).port);

// One request as raw bytes; the status code and body of the answer, or
// "none" when the connection closes without one. Waits at most 10 s.
function raw(text) {
  return new Promise((resolve) => {
    const socket = connect(port, "127.0.0.1");
    const chunks = [];
    const timer = setTimeout(() => socket.destroy(), 10000);
    socket.on("data", (chunk) => chunks.push(chunk));
    socket.on("error", () => {});
    socket.on("close", () => {
      clearTimeout(timer);
      const answer = Buffer.concat(chunks).toString("latin1");
      const status = /^HTTP\/1\.1 (\d{3})/.exec(answer)?.[1] ?? "none";
      const split = answer.indexOf("\r\n\r\n");
      resolve({ status, head: answer.slice(0, split), body: split < 0 ? "" : answer.slice(split + 4) });
    });
    socket.write(text);
  });
}
const request = (method, target) => raw(`${method} ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`);

// Target, expected status, and what the body must not hold.
const cases = [
  ["GET", "/%", "400"],
  ["GET", "http://[::1", "400"],
  ["GET", "/%E0%A4%A", "400"],
  ["GET", "/rom%00pong", "400"],
  ["GET", "/to-secret", "404"],
  ["GET", "/to-parent/secret", "404"],
  ["GET", "/passwd", "404"],
  ["GET", "/../secret", "404"],
  ["GET", "/%2e%2e/secret", "404"],
  ["GET", "/rom/..%2f..%2fsecret", "404"],
  ["GET", "/nothing-here", "404"],
  ["GET", "/rom", "404"],
  ["GET", "/to-pong", "200"],
  ["GET", "/to-rom/pong", "200"],
  ["GET", "/rom/pong", "200"],
  ["GET", "/", "200"],
  ["POST", "/", "405"],
  ["DELETE", "/rom/pong", "405"],
  ["PUT", "/rom/pong", "405"],
  ["OPTIONS", "*", "405"],
];
for (const [method, target, status] of cases) {
  const answer = await request(method, target);
  check(`${method} ${target} gets ${status}`, answer.status === status, `got ${answer.status}`);
  check(`${method} ${target}: nothing from outside the site`,
    !answer.body.includes("outside the site") && !answer.body.includes("root:"));
  if (status === "405") check(`${method} ${target}: Allow names GET and HEAD`, /\r\nAllow: GET, HEAD/i.test(answer.head));
}
const pong = await request("GET", "/rom/pong");
check("a file is served whole, as application/octet-stream",
  pong.body === "\x12\x00" && /Content-Type: application\/octet-stream/i.test(pong.head));
const head = await request("HEAD", "/index.html");
check("HEAD gets the headers of GET and no body",
  head.status === "200" && /Content-Length: 34/i.test(head.head) && head.body === "", JSON.stringify(head));
// More requests for the FIFO at once than Node has file threads (four),
// each answered; the site's other files are served all the while.
const notRegular = ["/fifo", "/to-fifo", "/socket", ...(device ? ["/device"] : [])];
const held = await Promise.all([...notRegular, ...Array(8).fill("/fifo")].map((target) => request("GET", target)));
check("a FIFO, a link to it, a socket and a device each get 404, eight requests for the FIFO at once",
  held.every((answer) => answer.status === "404"), held.map((answer) => answer.status).join(" "));
check("and HEAD of the FIFO gets 404 too", (await request("HEAD", "/fifo")).status === "404");
const index = await request("GET", "/index.html");
check("then index.html still answers, whole", index.status === "200" && index.body.includes("<title>site</title>"),
  `got ${index.status}`);
check("after every request the server still runs", serverEnded === null, `it ended with ${serverEnded}`);
check("and still serves", (await request("GET", "/")).status === "200");

// A port that is taken, and one that is no port, are said in words.
const serveOn = (port) => new Promise((resolve) => {
  const run = spawn("node", [serverScript, site, port], { stdio: ["ignore", "pipe", "pipe"] });
  let text = "";
  run.stdout.on("data", (data) => { text += data; });
  run.stderr.on("data", (data) => { text += data; });
  const timer = setTimeout(() => run.kill(), 10000);
  run.on("exit", (code) => {
    clearTimeout(timer);
    resolve({ code, text });
  });
});
const taken = await serveOn(String(port));
check("a port that is taken ends the server with 1", taken.code === 1, `${taken.code}: ${taken.text}`);
check("saying so, and how to choose another",
  taken.text.includes(`Port ${port} on 127.0.0.1 is already in use`) && taken.text.includes("scripts/web.sh --serve PORT"),
  taken.text);
for (const bad of ["http", "-1", "65536", "80.5"]) {
  const refused = await serveOn(bad);
  check(`"${bad}" is refused as a port, in words`, refused.code === 2 && refused.text.includes("is not a port"),
    `${refused.code}: ${refused.text}`);
}

server.kill();
socketServer.close();
finish();
