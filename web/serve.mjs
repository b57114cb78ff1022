// Serves a folder on 127.0.0.1: the site that scripts/web.sh builds, for
// scripts/web.sh --serve, the browser test and the web figures. It needs
// nothing but Node.
//   node serve.mjs FOLDER [PORT]   (8080 by default; port 0: any free one)
// Prints the address once it listens; a port it cannot take ends it with 1
// and a message that says how to choose another. Only GET and HEAD are answered
// (others get 405), a request it cannot read gets 400, and nothing outside
// the folder is served: a symbolic link is followed only where it ends
// inside the folder. Only regular files are served: a FIFO, a socket or a
// device gets 404 without being opened for reading, so no request can hold
// one of Node's file threads and with it the requests behind it. No request
// ends the server.
import { createServer } from "node:http";
import { constants } from "node:fs";
import { open, realpath, stat } from "node:fs/promises";
import { extname, resolve, sep } from "node:path";

const root = await realpath(resolve(process.argv[2] ?? "."));
const portText = process.argv[3] ?? "8080";
if (!/^\d{1,5}$/.test(portText) || Number(portText) > 65535) {
  console.error(`serve.mjs: "${portText}" is not a port: give a whole number from 0 to 65535 (0 takes any free one).`);
  process.exit(2);
}
const port = Number(portText);
const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".json": "application/json",
  ".wasm": "application/wasm",
  ".ico": "image/x-icon",
};

// The decoded path of a request, or null when it cannot be read.
function requestPath(target) {
  try {
    const path = decodeURIComponent(new URL(target, "http://localhost").pathname);
    return path.includes("\0") ? null : path;
  } catch {
    return null;
  }
}

// The file a path names, with every link resolved, or null when there is
// none inside the site.
async function siteFile(path) {
  try {
    const file = await realpath(resolve(root, "." + (path.endsWith("/") ? path + "index.html" : path)));
    return file === root || file.startsWith(root + sep) ? file : null;
  } catch {
    return null;
  }
}

// The bytes of a regular file, or null for anything else. The type is
// checked before the open, and the open never waits (O_NONBLOCK: a FIFO
// opens at once for reading): what was opened is checked again, so a file
// swapped for a FIFO between the two is not read either.
async function regularFile(file) {
  let handle = null;
  try {
    if (!(await stat(file)).isFile()) return null;
    handle = await open(file, constants.O_RDONLY | constants.O_NONBLOCK);
    if (!(await handle.stat()).isFile()) return null;
    return await handle.readFile();
  } catch {
    return null;
  } finally {
    await handle?.close().catch(() => {});
  }
}

async function answer(request, response) {
  if (request.method !== "GET" && request.method !== "HEAD") {
    response.writeHead(405, { Allow: "GET, HEAD" }).end();
    return;
  }
  const path = requestPath(request.url);
  if (path === null) {
    response.writeHead(400).end();
    return;
  }
  const file = await siteFile(path);
  const body = file === null ? null : await regularFile(file);
  if (body === null) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, {
    "Content-Type": types[extname(file)] ?? "application/octet-stream",
    "Content-Length": body.length,
    "Cache-Control": "no-store",
  });
  response.end(request.method === "HEAD" ? undefined : body);
}

const server = createServer((request, response) => {
  answer(request, response).catch(() => {
    if (!response.headersSent) response.writeHead(500);
    response.end();
  });
});
// A port that another program holds is said in words, with the way to
// choose another; nothing else can stop the server from starting.
server.on("error", (error) => {
  const reason = error.code === "EADDRINUSE" ? "is already in use by another program"
    : error.code === "EACCES" ? "needs permissions this user lacks" : `cannot be used (${error.message})`;
  console.error(`Port ${port} on 127.0.0.1 ${reason}. Choose another port: scripts/web.sh --serve PORT `
    + `(or node web/serve.mjs FOLDER PORT), for example ${port === 8080 ? 8081 : 8080}; 0 takes any free one.`);
  process.exit(1);
});
server.listen(port, "127.0.0.1", () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
