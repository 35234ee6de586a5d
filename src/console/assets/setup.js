// The setup pages: loads a page's values from /api/setup/<page>, shows them
// grouped as the server settings dialog groups them, checks each field as
// it is typed, and saves the whole page at once with the raw values it was
// loaded with (the server refuses the save when one of them was changed by
// hand meanwhile). The server checks everything again; its answer names
// the field it could not take.

import { getState, post } from "./api.js";
import { PAGES } from "./setup_pages.js";
import { loadPageValues, reloadButton, showBanner } from "./setup_banner.js";
import { messagesInput, messagesValue } from "./setup_messages.js";
import { rulesInput, rulesValue } from "./setup_rules.js";

const page = window.location.pathname.replace(/^\/page\//, "");
const layout = PAGES[page];
const form = document.getElementById("setup-form");
let loaded = null;

function fieldId(name) {
  return `f-${name.replace(/\W/g, "-")}`;
}

function meta(name, spec) {
  const info = (loaded.info && loaded.info[name]) || {};
  const box = document.createElement("div");
  box.className = "meta";
  const source = document.createElement("span");
  source.className = "source";
  source.textContent = info.present ? "set in the file" : `not set: default ${show(info.default)}`;
  box.append(source);
  // Everything else applies as soon as the page is saved.
  if (info.restart) {
    const restart = document.createElement("span");
    restart.className = "badge restart";
    restart.textContent = "at the next start";
    box.append(restart);
  }
  const help = document.createElement("a");
  help.href = `/help#${spec.doc || "doc-configuration"}`;
  help.target = "_blank";
  help.rel = "noopener";
  help.textContent = `[${info.section || "GLOBAL"}] ${spec.key || name}`;
  box.append(help);
  return box;
}

function show(value) {
  if (Array.isArray(value)) return value.length ? value.join(", ") : "(none)";
  if (typeof value === "boolean") return value ? "on" : "off";
  return value === "" ? "(empty)" : String(value);
}

function inputFor(name, spec, value) {
  if (spec.type === "rules") return rulesInput(name, value, () => check(name));
  if (spec.type === "messages") {
    return messagesInput(name, value, loaded.info[name], () => check(name));
  }
  let input;
  if (spec.type === "bool") {
    input = document.createElement("input");
    input.type = "checkbox";
    input.checked = Boolean(value);
  } else if (spec.type === "lines") {
    input = document.createElement("textarea");
    input.value = (value || []).join("\n");
    input.placeholder = spec.placeholder || "";
  } else if (spec.type === "select") {
    input = document.createElement("select");
    for (const option of spec.options) input.add(new Option(option, option));
    input.value = value;
  } else {
    input = document.createElement("input");
    input.type = "text";
    input.value = value ?? "";
    input.inputMode = spec.numeric ? "decimal" : "text";
  }
  input.id = fieldId(name);
  input.name = name;
  input.dataset.field = name;
  input.addEventListener("input", () => check(name));
  input.addEventListener("change", () => check(name));
  return input;
}

function render() {
  form.replaceChildren();
  for (const group of layout.groups) {
    const set = document.createElement("fieldset");
    const legend = document.createElement("legend");
    legend.textContent = group.title;
    set.append(legend);
    for (const [name, spec] of group.fields) {
      const row = document.createElement("div");
      row.className = spec.type === "bool" ? "field check" : "field";
      row.dataset.row = name;
      const label = document.createElement("label");
      label.htmlFor = fieldId(name);
      label.textContent = spec.label;
      const input = inputFor(name, spec, loaded.values[name]);
      if (spec.type === "bool") row.append(input, label);
      else row.append(label, input);
      if (!(loaded.info[name] || {}).present) row.classList.add("inherited");
      row.append(meta(name, spec));
      const error = document.createElement("div");
      error.className = "error";
      error.hidden = true;
      row.append(error);
      set.append(row);
    }
    form.append(set);
  }
}

function specOf(name) {
  for (const group of layout.groups) {
    for (const [field, spec] of group.fields) if (field === name) return spec;
  }
  return null;
}

function valueOf(name) {
  const input = form.querySelector(`[data-field="${name}"]`);
  const spec = specOf(name);
  if (spec.type === "bool") return input.checked;
  if (spec.type === "rules") return rulesValue(input);
  if (spec.type === "messages") return messagesValue(input);
  if (spec.type === "lines") return input.value.split("\n").map((l) => l.trim()).filter(Boolean);
  return input.value;
}

function setError(name, message) {
  const row = form.querySelector(`[data-row="${name}"]`);
  if (!row) return;
  row.classList.toggle("invalid", Boolean(message));
  const error = row.querySelector(".error");
  error.textContent = message || "";
  error.hidden = !message;
}

// A note that does not stop the save, under the field.
function setWarning(row, message) {
  let warning = row.querySelector(".warning");
  if (!warning) {
    warning = document.createElement("div");
    warning.className = "warning";
    row.append(warning);
  }
  warning.textContent = message || "";
  warning.hidden = !message;
}

// The checks of the form as typed; the server repeats them.
function check(name) {
  const spec = specOf(name);
  const row = form.querySelector(`[data-row="${name}"]`);
  row.classList.remove("inherited");
  const message = spec.check ? spec.check(valueOf(name), valuesNow()) : "";
  setError(name, message);
  if (spec.warn) setWarning(row, spec.warn(valueOf(name), loaded.values[name]));
  return !message;
}

function valuesNow() {
  const values = { ...loaded.values };
  for (const group of layout.groups) for (const [name] of group.fields) values[name] = valueOf(name);
  return values;
}

async function load() {
  const body = await loadPageValues(page);
  if (!body) return;
  loaded = body;
  render();
  document.body.dataset.loaded = "yes";
}

async function save() {
  showBanner("", "ok", false);
  let firstBad = null;
  for (const group of layout.groups) {
    for (const [name] of group.fields) if (!check(name) && !firstBad) firstBad = name;
  }
  if (firstBad) {
    form.querySelector(`[data-field="${firstBad}"]`).focus();
    showBanner(`${specOf(firstBad).label}: check this field; nothing was saved.`, "error", false);
    return;
  }
  const { status, body } = await post(`/api/setup/${page}`, {
    values: valuesNow(),
    base: loaded.base,
  });
  if (status === 200) {
    await load();
    showBanner("Saved.", "ok", false);
    return;
  }
  if (status === 422 && body.field) {
    setError(body.field, body.message);
    const input = form.querySelector(`[data-field="${body.field}"]`);
    if (input) input.focus();
  }
  showBanner(`${body.error || `HTTP ${status}`}; nothing was saved.`, "error", status === 409);
}

document.getElementById("setup-title").textContent = layout ? layout.title : "Setup";
document.title = `Tovrik - ${layout ? layout.title : "Setup"}`;
if (layout && layout.accounts) {
  // The Users and Groups pages: a list and an editor rather than one form.
  import("./setup_accounts.js").then((accounts) => accounts.startAccounts(page));
} else {
  document.getElementById("setup-save").addEventListener("click", save);
  document.getElementById("setup-revert").addEventListener("click", () => {
    showBanner("", "ok", false);
    load();
  });
  reloadButton.addEventListener("click", () => {
    showBanner("", "ok", false);
    load();
  });
  getState()
    .then(load)
    .catch((error) => showBanner(String(error), "error", false));
}
