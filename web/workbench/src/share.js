// The source in a link: raw deflate by the browser's own CompressionStream,
// then base64url, behind "#src=" in the fragment, which never reaches a
// server, and the file's name behind "&name=".
const prefix = "#src=";
// The most text a link opens: far above the source of any program that
// fits the 3584 bytes of the program area. A link that inflates to more is
// stopped there, read chunk by chunk, so it never holds the page.
export const mostSharedText = 1024 * 1024;

export async function shareFragment(source, name) {
  const piped = new Blob([new TextEncoder().encode(source)]).stream().pipeThrough(new CompressionStream("deflate-raw"));
  const packed = new Uint8Array(await new Response(piped).arrayBuffer());
  let text = "";
  for (const byte of packed) text += String.fromCharCode(byte);
  return prefix + btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "") + "&name=" + encodeURIComponent(name);
}

// What a fragment holds: null when it is no share link, else { source,
// name } (name null when the link has none) or { error } with why it could
// not be read, in words.
export async function sourceOfFragment(fragment) {
  if (!fragment.startsWith(prefix)) return null;
  const [coded, ...rest] = fragment.slice(prefix.length).split("&");
  const named = rest.find((part) => part.startsWith("name="));
  let name = null;
  try {
    name = named ? decodeURIComponent(named.slice(5)) : null;
  } catch {
    name = null;
  }
  const why = (reason) => ({ error: `The share link could not be read: ${reason}.` });
  if (coded === "") return why("its #src= part is empty");
  const wrong = coded.search(/[^A-Za-z0-9_-]/);
  if (wrong >= 0) return why(`its #src= part holds '${coded[wrong]}' at place ${wrong + 1}, which base64url text never does (the link may have been changed or cut)`);
  if (coded.length % 4 === 1) return why("its #src= part ends in the middle of a byte (the link may have been cut short)");
  const text = atob(coded.replace(/-/g, "+").replace(/_/g, "/"));
  const packed = Uint8Array.from(text, (c) => c.charCodeAt(0));
  const reader = new Blob([packed]).stream().pipeThrough(new DecompressionStream("deflate-raw")).getReader();
  const chunks = [];
  let size = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > mostSharedText) {
        reader.cancel().catch(() => {});
        return why(`it unpacks to more than ${mostSharedText / 1024} KiB of text, far more than any program of 3584 bytes needs, so it was not opened`);
      }
      chunks.push(value);
    }
  } catch {
    return why(size > 0 ? `its compressed data breaks off or is damaged after ${size} bytes of text (the link may have been cut short)`
      : "its #src= part is not source packed by the workbench's Share link (no deflate data)");
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  try {
    return { source: new TextDecoder("utf-8", { fatal: true }).decode(bytes), name };
  } catch {
    return why("the text it holds is not valid UTF-8");
  }
}
