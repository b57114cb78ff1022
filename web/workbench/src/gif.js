// An animated GIF of two-colour frames, written here: the display has two
// colours and one size, and for that a GIF is a header, a two-entry
// palette and one LZW-packed image per frame, about a hundred lines. An
// encoder from npm would bring colour quantising and workers the display
// never needs.

// frames: [{ pixels: Uint8Array of width * height, 0 or 1, delay: in 1/100 s }]
export function encodeGif(width, height, frames) {
  const out = [];
  const word = (value) => out.push(value & 0xff, (value >> 8) & 0xff);
  for (const c of "GIF89a") out.push(c.charCodeAt(0));
  word(width);
  word(height);
  // A global table of two colours (size field 0), black then white.
  out.push(0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff);
  // Loop for ever.
  out.push(0x21, 0xff, 11, ..."NETSCAPE2.0".split("").map((c) => c.charCodeAt(0)), 3, 1, 0, 0, 0);
  for (const frame of frames) {
    out.push(0x21, 0xf9, 4, 0);
    word(frame.delay);
    out.push(0, 0);
    out.push(0x2c);
    word(0);
    word(0);
    word(width);
    word(height);
    out.push(0);
    const minimumCodeSize = 2;
    out.push(minimumCodeSize);
    const packed = lzw(frame.pixels, minimumCodeSize);
    for (let i = 0; i < packed.length; i += 255) {
      const block = packed.subarray(i, i + 255);
      out.push(block.length, ...block);
    }
    out.push(0);
  }
  out.push(0x3b);
  return new Uint8Array(out);
}

// GIF's variable-length LZW: codes from minimumCodeSize + 1 bits up to 12,
// a clear code when the table is full, least significant bit first.
function lzw(pixels, minimumCodeSize) {
  const clear = 1 << minimumCodeSize;
  const end = clear + 1;
  const bytes = [];
  let buffer = 0;
  let bits = 0;
  let size = minimumCodeSize + 1;
  let table = new Map();
  let nextCode = end + 1;
  const emit = (code) => {
    buffer |= code << bits;
    bits += size;
    while (bits >= 8) {
      bytes.push(buffer & 0xff);
      buffer >>>= 8;
      bits -= 8;
    }
  };
  emit(clear);
  let current = pixels[0];
  for (let i = 1; i < pixels.length; i++) {
    const key = current * 4 + pixels[i];
    const known = table.get(key);
    if (known !== undefined) {
      current = known;
      continue;
    }
    emit(current);
    if (nextCode === 4096) {
      emit(clear);
      table = new Map();
      nextCode = end + 1;
      size = minimumCodeSize + 1;
    } else {
      table.set(key, nextCode++);
      // The decoder grows its code size one code later than the encoder
      // adds the entry that needs it.
      if (nextCode > 1 << size && size < 12) size++;
    }
    current = pixels[i];
  }
  emit(current);
  emit(end);
  if (bits > 0) bytes.push(buffer & 0xff);
  return new Uint8Array(bytes);
}
