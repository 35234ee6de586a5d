// Menu labels carry their mnemonic as "&" before a letter ("Clea&r") and
// "&&" for a literal ampersand. These helpers turn such a label into text,
// into DOM nodes with the mnemonic letter underlined, and find the letter.

// The label without its mnemonic marks: "Clea&r" -> "Clear".
export function plainLabel(label) {
  return label.replace(/&(&?)/g, "$1");
}

// The mnemonic letter in lower case, or "" when the label has none.
export function mnemonicOf(label) {
  const match = /&([^&])/.exec(label.replace(/&&/g, ""));
  return match ? match[1].toLowerCase() : "";
}

// A fragment with the label's text, its mnemonic letter in <u>.
export function labelNodes(label) {
  const fragment = document.createDocumentFragment();
  let text = "";
  for (let i = 0; i < label.length; i++) {
    const c = label[i];
    if (c !== "&") {
      text += c;
      continue;
    }
    const next = label[i + 1];
    i++;
    if (next === undefined) break;
    if (next === "&") {
      text += "&";
      continue;
    }
    if (text) fragment.append(text);
    text = "";
    const u = document.createElement("u");
    u.textContent = next;
    fragment.append(u);
  }
  if (text) fragment.append(text);
  return fragment;
}

// Parses an accelerator text ("Alt+O", "Ctrl+Ins", "F6") into a key
// description that matchesAccelerator() compares with a keyboard event.
export function parseAccelerator(text) {
  if (!text) return null;
  const parts = text.split("+");
  const key = parts.pop();
  const mods = new Set(parts.map((p) => p.toLowerCase()));
  return { ctrl: mods.has("ctrl"), alt: mods.has("alt"), shift: mods.has("shift"), key: keyName(key) };
}

const KEY_ALIASES = { ins: "Insert", insert: "Insert", del: "Delete", delete: "Delete" };

function keyName(key) {
  const alias = KEY_ALIASES[key.toLowerCase()];
  if (alias) return alias;
  if (/^F\d{1,2}$/i.test(key)) return key.toUpperCase();
  return key.length === 1 ? key.toUpperCase() : key;
}

// The key of an event as named in accelerators: letters and digits by their
// physical key (so Alt+O still matches where Alt changes the character),
// everything else by its key name.
function eventKey(event) {
  const code = event.code || "";
  if (code.startsWith("Key")) return code.slice(3);
  if (code.startsWith("Digit")) return code.slice(5);
  if (event.key && event.key.length === 1) return event.key.toUpperCase();
  return event.key;
}

export function matchesAccelerator(accel, event) {
  return (
    accel !== null &&
    accel.ctrl === (event.ctrlKey || event.metaKey) &&
    accel.alt === event.altKey &&
    accel.shift === event.shiftKey &&
    accel.key === eventKey(event)
  );
}
