// The rules for what the page and window.korvelleWorkbench take, the same
// as korvelle-run's options: counts of instructions are whole numbers from
// 0 to 2^53 (--steps, --hold FROM-TO), a seed a whole number from 0 to
// 4294967295 (--seed), keys a text of hex digits (--hold KEYS@). Each check
// returns the value as a number, or throws an Error that says what it takes.

// The largest count: a JavaScript number holds every whole number up to it.
export const mostCount = 2 ** 53;

// The value as it was given, for a message: a text quoted, a BigInt with
// its n, anything else by its kind.
export function described(value) {
  if (typeof value === "string") return value.length > 40 ? `'${value.slice(0, 40)}…'` : `'${value}'`;
  if (typeof value === "bigint") return `${value}n (a BigInt)`;
  if (typeof value === "number") return String(value);
  if (value === null) return "null";
  if (value === undefined) return "nothing";
  if (Array.isArray(value)) return "a list";
  return typeof value === "object" ? "an object" : `a ${typeof value}`;
}

// A whole number from 0 to most, as a number or as decimal digits (as typed
// in a field); "0x10", "1e3", 1.5, -1, NaN and BigInts are refused.
function wholeNumber(value, most) {
  if (typeof value === "number") return Number.isInteger(value) && value >= 0 && value <= most ? value : null;
  if (typeof value === "string" && /^[0-9]{1,20}$/.test(value)) return BigInt(value) <= BigInt(most) ? Number(value) : null;
  return null;
}

export function count(value, what) {
  const n = wholeNumber(value, mostCount);
  if (n === null) throw new Error(`${what} is a whole number of instructions from 0 to ${mostCount}, not ${described(value)}`);
  return n;
}

export function seed(value, what = "setSeed: the seed") {
  const n = wholeNumber(value, 0xffffffff);
  if (n === null) throw new Error(`${what} is a whole number from 0 to 4294967295, not ${described(value)}`);
  return n;
}

// Keys as --hold's KEYS: a text such as "5" or "1C". A number is refused,
// since 0xF and 15 would read as different keys.
export function keys(value, what = "hold: the keys") {
  if (typeof value !== "string" || !/^[0-9a-f]{1,16}$/i.test(value))
    throw new Error(`${what} are a text of hex digits such as "5" or "1C", not ${described(value)}`);
  return [...value].map((digit) => parseInt(digit, 16));
}

export function text(value, what) {
  if (typeof value !== "string") throw new Error(`${what} is a text, not ${described(value)}`);
  return value;
}

// A file's name as the page keeps it: what goes before .asm, .ch8, .png in
// the downloads and the command line shown.
export function fileName(value, what = "the file's name") {
  if (typeof value !== "string" || !/^[^/\\:*?"<>|\u0000-\u001f]{1,80}$/.test(value) || /^[.\s]|\s$/.test(value))
    throw new Error(`${what} is a text of 1 to 80 characters with no / \\ : * ? " < > | (and not starting with a dot or a space), not ${described(value)}`);
  return value;
}

export function oneOf(value, choices, what) {
  if (!choices.includes(value)) throw new Error(`${what} is one of ${choices.map((c) => `"${c}"`).join(", ")}, not ${described(value)}`);
  return value;
}
