// log.txt as the player's tab holds it. The program writes it through a
// device of the page's file system (install), so that a ROM that logs on
// every instruction for hours cannot fill the tab's memory: the first lines
// (up to headBytes) and the latest ones (up to about tailBytes, in blocks)
// are kept. When a block of the latest is dropped, the lines it held are
// counted, and the file then reads: the first lines, one line
// "... N lines left out ...", the latest lines. Until then it is the
// desktop's log.txt byte for byte.
const headBytes = 64 * 1024;
const blockBytes = 256 * 1024;
const tailBytes = 4 * 1024 * 1024;

export function makeLogFile() {
  return {
    head: new Uint8Array(headBytes),
    headUsed: 0,
    headFull: false,
    blocks: [],
    leftOut: 0,
    // The line being written, kept whole once its line feed comes.
    line: new Uint8Array(4096),
    lineUsed: 0,

    write(bytes) {
      for (const byte of bytes) {
        if (this.lineUsed === this.line.length) {
          const longer = new Uint8Array(this.line.length * 2);
          longer.set(this.line);
          this.line = longer;
        }
        this.line[this.lineUsed++] = byte;
        if (byte === 10) this.keepLine();
      }
    },
    keepLine() {
      const line = this.line.subarray(0, this.lineUsed);
      this.lineUsed = 0;
      if (!this.headFull && this.headUsed + line.length <= headBytes) {
        this.head.set(line, this.headUsed);
        this.headUsed += line.length;
        return;
      }
      this.headFull = true;
      let block = this.blocks.at(-1);
      if (!block || block.used + line.length > block.bytes.length) {
        block = { bytes: new Uint8Array(Math.max(blockBytes, line.length)), used: 0, lines: 0 };
        this.blocks.push(block);
        while (this.blocks.length * blockBytes > tailBytes + blockBytes) this.leftOut += this.blocks.shift().lines;
      }
      block.bytes.set(line, block.used);
      block.used += line.length;
      block.lines++;
    },
    // The file as it reads now, in parts: a Blob takes them as they are.
    parts() {
      const parts = [this.head.subarray(0, this.headUsed)];
      if (this.leftOut > 0) parts.push(new TextEncoder().encode(`... ${this.leftOut} lines left out ...\n`));
      for (const block of this.blocks) parts.push(block.bytes.subarray(0, block.used));
      parts.push(this.line.subarray(0, this.lineUsed));
      return parts;
    },
    size() {
      return this.parts().reduce((sum, part) => sum + part.length, 0);
    },
    bytes() {
      const all = new Uint8Array(this.size());
      let at = 0;
      for (const part of this.parts()) {
        all.set(part, at);
        at += part.length;
      }
      return all;
    },

    clear() {
      this.headUsed = 0;
      this.headFull = false;
      this.blocks = [];
      this.leftOut = 0;
      this.lineUsed = 0;
    },

    // Makes /log.txt of the runtime's file system this record: a regular file
    // to the program, which opens it, empties it and writes it line by line
    // as any log.txt; a read of it (as Module.FS.readFile does) gets the file
    // as it reads now, and its size is that file's.
    install(FS) {
      FS.writeFile("/log.txt", new Uint8Array(0));
      const node = FS.lookupPath("/log.txt").node;
      const { getattr, setattr } = node.node_ops;
      node.node_ops = {
        ...node.node_ops,
        getattr: (n) => ({ ...getattr(n), size: this.size() }),
        setattr: (n, attr) => {
          if (attr.size === 0) this.clear();
          setattr(n, { ...attr, size: undefined });
        },
      };
      node.stream_ops = {
        read: (stream, buffer, offset, length, position) => {
          const wanted = this.bytes().subarray(position, position + length);
          buffer.set(wanted, offset);
          return wanted.length;
        },
        // Every write adds to the end, where the program's own writes go.
        write: (stream, buffer, offset, length) => {
          this.write(buffer.subarray(offset, offset + length));
          return length;
        },
        llseek: (stream, offset, whence) => offset + (whence === 1 ? stream.position : whence === 2 ? this.size() : 0),
      };
    },
  };
}
