// The source in a link: raw deflate by the browser's own CompressionStream,
// then base64url, behind "#src=" in the fragment, which never reaches a
// server.
const prefix = "#src=";

async function through(stream, bytes) {
  const piped = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(piped).arrayBuffer());
}

export async function shareFragment(source) {
  const packed = await through(new CompressionStream("deflate-raw"), new TextEncoder().encode(source));
  let text = "";
  for (const byte of packed) text += String.fromCharCode(byte);
  return prefix + btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

// The source a fragment holds, or null when it holds none (or a broken one).
export async function sourceOfFragment(fragment) {
  if (!fragment.startsWith(prefix)) return null;
  try {
    const text = atob(fragment.slice(prefix.length).replace(/-/g, "+").replace(/_/g, "/"));
    const packed = Uint8Array.from(text, (c) => c.charCodeAt(0));
    return new TextDecoder("utf-8", { fatal: true }).decode(await through(new DecompressionStream("deflate-raw"), packed));
  } catch {
    return null;
  }
}
