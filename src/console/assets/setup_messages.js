// The sign-on/sign-off table of the Messages page: one entry per line of
// section SIGNONOFF (an IP home or all of them, the sign-on file, the
// sign-off file), each with the texts of its two files editable in place.
// Entries are added, removed and moved, and written back in the order
// shown. Each text is sent with the text it was loaded with, so the server
// writes only the files that were changed and refuses a file that was
// changed on disk meanwhile.

import { handleListActions, listButton as button } from "./setup_list.js";

function fileBox(label, className, path, text, onChange) {
  const box = document.createElement("div");
  box.className = "message-file";
  const caption = document.createElement("label");
  caption.textContent = label;
  const name = document.createElement("input");
  name.type = "text";
  name.className = className;
  name.value = path || "";
  name.placeholder = "(no file)";
  const area = document.createElement("textarea");
  area.className = `${className}-text`;
  area.value = text || "";
  area.rows = 4;
  area.dataset.was = text || "";
  name.addEventListener("input", onChange);
  area.addEventListener("input", onChange);
  box.append(caption, name, area);
  return box;
}

function entryRow(entry, homes, onChange) {
  const row = document.createElement("li");
  row.className = "message";
  const home = document.createElement("select");
  home.className = "msg-home";
  home.add(new Option("All IP homes", "-1"));
  for (const h of homes) home.add(new Option(`IP home ${h.number}: ${h.address}`, String(h.number)));
  const known = [...home.options].some((o) => o.value === String(entry.home).trim());
  if (!known) home.add(new Option(`${entry.home} (no such IP home)`, String(entry.home)));
  home.value = known ? String(entry.home).trim() : String(entry.home);
  home.addEventListener("change", onChange);
  const head = document.createElement("div");
  head.className = "message-head";
  head.append(home, button("\u2191", "Move up", "up"), button("\u2193", "Move down", "down"),
    button("\u2715", "Remove", "remove"));
  row.append(head,
    fileBox("Sign-on file", "msg-on", entry.sign_on, entry.sign_on_text, onChange),
    fileBox("Sign-off file", "msg-off", entry.sign_off, entry.sign_off_text, onChange));
  return row;
}

// A list widget with data-field set; its value is read by messagesValue().
export function messagesInput(name, entries, info, onChange) {
  const homes = (info && info.homes) || [];
  const box = document.createElement("div");
  box.className = "rules messages";
  box.dataset.field = name;
  const list = document.createElement("ol");
  list.className = "message-list";
  for (const entry of entries || []) list.append(entryRow(entry, homes, onChange));
  box.append(list, button("Add entry", "Add an entry at the end", "add"));
  handleListActions(box, list, () => entryRow({ home: "-1" }, homes, onChange), ".msg-on", onChange);
  return box;
}

export function messagesValue(box) {
  return [...box.querySelectorAll("li.message")].map((row) => {
    const on = row.querySelector(".msg-on-text");
    const off = row.querySelector(".msg-off-text");
    return {
      home: row.querySelector(".msg-home").value,
      sign_on: row.querySelector(".msg-on").value.trim(),
      sign_off: row.querySelector(".msg-off").value.trim(),
      sign_on_text: on.value,
      sign_on_was: on.dataset.was,
      sign_off_text: off.value,
      sign_off_was: off.dataset.was,
    };
  });
}

export function checkMessages(entries) {
  for (const [i, e] of entries.entries()) {
    const where = `entry ${i + 1}`;
    if (!e.sign_on && !e.sign_off) return `${where}: a sign-on or a sign-off file is needed`;
    if (/\|/.test(e.sign_on + e.sign_off)) return `${where}: a file name cannot hold "|"`;
    if (!e.sign_on && e.sign_on_text !== e.sign_on_was) return `${where}: the sign-on text needs a file`;
    if (!e.sign_off && e.sign_off_text !== e.sign_off_was) return `${where}: the sign-off text needs a file`;
  }
  return "";
}
