// The Users and Groups pages: the list of accounts with add, copy, rename
// and delete, and the editor of the selected account, its keys grouped in
// tabs. An empty field inherits: the value it would get (from the group or
// the default account) is shown greyed with where it comes from. OK saves
// the selected account with the raw values it was loaded with, so a hand
// edit of one of its keys meanwhile refuses the save.

import { getState, post } from "./api.js";
import { el } from "./dom.js";
import { loadPageValues, reloadButton, showBanner } from "./setup_banner.js";
import { rulesInput, rulesValue, checkRules } from "./setup_rules.js";
import { accessRulesInput, accessRulesValue, appendInherited } from "./setup_account_rules.js";
import {
  TABS, checkAccessRules, isBoolWord, isTrueWord, keyDoc,
} from "./setup_account_fields.js";

const form = document.getElementById("setup-form");

let page = "users";
let loaded = null;
let current = null; // the account shown: one of loaded.accounts, or a new one
let activeTab = "login";

const isUsers = () => page === "users";

function displayName(account) {
  if (account.role === "default") return "Default account";
  if (account.role === "home" && account.home !== null) {
    const home = (loaded.homes || []).find((h) => String(h.number) === String(account.home));
    return `${account.name} (IP home ${account.home}${home ? `: ${home.address}` : ", not in IP-HOMES"})`;
  }
  return account.name;
}

// ---- The list and the operations ----

function renderList() {
  const box = el("fieldset", { class: "acct-list-box" }, el("legend", {}, isUsers() ? "Users" : "Groups"));
  const list = el("ul", { class: "acct-list", id: "acct-list" });
  const accounts = [...loaded.accounts];
  if (current && current.isNew) accounts.push(current);
  for (const account of accounts) {
    const button = el("button", {
      type: "button",
      textContent: displayName(account) + (account.isNew ? " (new)" : ""),
      dataset: { account: account.name },
    });
    if (current && account.name === current.name) button.classList.add("selected");
    if (!account.present && !account.isNew) button.classList.add("absent");
    button.addEventListener("click", () => select(account.name));
    list.append(el("li", {}, button));
  }
  const name = el("input", {
    type: "text", id: "acct-name", placeholder: isUsers() ? "name, or name@N for an IP home" : "group name",
    autocomplete: "off",
  });
  const ops = el("div", { class: "acct-ops" }, name,
    opButton("add", "Add", "A new account of this name"),
    opButton("copy", "Copy", "A new account of this name with the selected account's keys"),
    opButton("rename", "Rename", "Give the selected account this name"),
    opButton("delete", "Delete", "Delete the selected account"));
  const nameError = el("div", { class: "error", id: "acct-name-error", hidden: true });
  name.addEventListener("input", () => {
    const problem = name.value ? nameProblem(name.value) : "";
    nameError.textContent = problem;
    nameError.hidden = !problem;
  });
  const note = el("p", { class: "acct-note" }, passwordNote());
  box.append(list, ops, nameError, note);
  return box;
}

function passwordNote() {
  const p = loaded.passwords || {};
  if (!p.encrypted) return "EncryptPasswords is off: new passwords are stored as typed.";
  return p.yescrypt
    ? "New passwords are stored as yescrypt hashes (EncryptPasswords on, PasswordHash=YESCRYPT)."
    : "New passwords are stored in crypt(3) form (EncryptPasswords on).";
}

function opButton(op, label, title) {
  const b = el("button", { type: "button", textContent: label, title, dataset: { op } });
  b.addEventListener("click", () => operate(op));
  return b;
}

function nameProblem(name) {
  if (!name || name !== name.trim()) return "a name without blanks around it";
  if (/[\]=]/.test(name)) return "a name without \"]\" and \"=\"";
  if (!isUsers()) return name.length > 99 ? "at most 99 characters" : "";
  const [user, home] = name.split(/@(.*)/s);
  if (!user || user.length > 49) return "a user name of 1 to 49 characters";
  if (home !== undefined && !/^\d{1,9}$/.test(home)) return "after \"@\" the number of an IP home";
  return "";
}

async function operate(op) {
  showBanner("", "ok", false);
  const to = document.getElementById("acct-name").value;
  if (op !== "delete") {
    const problem = nameProblem(to);
    if (problem) return showBanner(`Name: ${problem}.`, "error", false);
    if (loaded.accounts.some((a) => a.name.toLowerCase() === to.toLowerCase() && a.present)
        && !(op === "rename" && current && current.name.toLowerCase() === to.toLowerCase())) {
      return showBanner(`There is already an account ${to}.`, "error", false);
    }
  }
  if (op === "add") {
    current = newAccount(to);
    return render();
  }
  if (!current || current.isNew || !current.present) {
    return showBanner("Select an account in the file first.", "error", false);
  }
  if (op === "delete") {
    const homes = isUsers() && current.role === "user"
      ? " Its per-IP-home sections stay." : "";
    if (!window.confirm(`Delete ${displayName(current)}?${homes}`)) return;
  }
  const { status, body } = await post(`/api/setup/${page}`, {
    action: op, account: current.name, to, base: current.base,
  });
  if (status === 200) {
    await load(op === "delete" ? null : body.account);
    const done = { copy: "Copied", rename: "Renamed", delete: "Deleted" }[op];
    return showBanner(`${done}.`, "ok", false);
  }
  showBanner(`${body.error || `HTTP ${status}`}; nothing was changed.`, "error", status === 409);
}

function newAccount(name) {
  const values = {};
  for (const key of Object.keys(loaded.defaults)) values[key] = "";
  values.QuotaMax = "";
  const role = !isUsers() ? "group" : name.includes("@") ? "home" : "user";
  const chain = role === "group" || role === "user" || role === "home" ? ["", "USER=** Default **"] : [""];
  const fallback = loaded.accounts.find((a) => a.role === "default");
  return {
    name, section: `${isUsers() ? "USER" : "GROUP"}=${name}`, role,
    home: role === "home" ? name.split("@")[1] : null, present: false, isNew: true, chain,
    values, inherited: inheritedFromDefault(fallback), access: [], ip: [],
    access_inherited: (fallback ? fallback.access : []).map((rule) => ({ rule, from: "USER=** Default **" })),
    ip_inherited: [], password: { set: false, own: false, from: null }, otp: null,
    credit: null, quota_used: null, base: {},
  };
}

// What a new account would inherit: the default account's own values.
function inheritedFromDefault(fallback) {
  const inherited = {};
  if (!fallback) return inherited;
  for (const [key, value] of Object.entries(fallback.values)) {
    if (value) inherited[key] = { value, from: "USER=** Default **" };
  }
  return inherited;
}

function select(name) {
  const account = loaded.accounts.find((a) => a.name === name)
    || (current && current.isNew && current.name === name ? current : null);
  if (!account) return;
  current = account;
  showBanner("", "ok", false);
  render();
}

// ---- The editor ----

function helpLink(section, key, doc) {
  return el("a", {
    href: `/help#${doc || keyDoc(key)}`, target: "_blank", rel: "noopener", textContent: `[${section}] ${key}`,
  });
}

function sourceText(name, spec) {
  const own = current.values[name];
  if (own) return { text: "set here", inherited: false };
  const from = current.inherited[name];
  if (from) return { text: `inherited from [${from.from}]: ${showValue(spec, from.value)}`, inherited: true };
  const fallback = loaded.defaults[name];
  if (current.role === "anonymous") return { text: "not set (the anonymous account inherits nothing)", inherited: true };
  return { text: fallback ? `not set: acts as ${fallback}` : "not set", inherited: true };
}

function showValue(spec, value) {
  if (spec.type === "bool") return isTrueWord(value) ? "YES" : "NO";
  return value;
}

function inheritText(name, spec) {
  const from = current.inherited[name];
  if (from) return `(inherit: ${showValue(spec, from.value)} from [${from.from}])`;
  const fallback = loaded.defaults[name];
  return fallback ? `(inherit: acts as ${fallback})` : "(inherit: not set)";
}

function fieldInput(name, spec) {
  const own = current.values[name] ?? "";
  let input;
  if (spec.type === "bool") {
    input = el("select");
    input.add(new Option(inheritText(name, spec), ""));
    input.add(new Option("YES", "YES"));
    input.add(new Option("NO", "NO"));
    // A value that is neither a true nor a false word reads as NO; it is
    // offered as it is, so that saving the page unchanged keeps it.
    if (own && !isBoolWord(own)) input.add(new Option(`${own} (reads as NO)`, own));
    input.value = own ? (isBoolWord(own) ? (isTrueWord(own) ? "YES" : "NO") : own) : "";
  } else if (spec.type === "choice") {
    input = el("select");
    input.add(new Option(inheritText(name, spec), ""));
    for (const option of spec.options) input.add(new Option(option, option));
    const match = spec.options.find((o) => o.toLowerCase() === own.trim().toLowerCase());
    if (own && !match) input.add(new Option(`${own} (not a known type)`, own));
    input.value = own ? match || own : "";
  } else {
    input = el("input", { type: "text", value: own, autocomplete: "off" });
    input.inputMode = spec.numeric ? "numeric" : "text";
    const from = current.inherited[name];
    input.placeholder = from ? from.value : loaded.defaults[name] || "";
    if (spec.list) input.setAttribute("list", "acct-groups");
  }
  input.id = `f-${name}`;
  input.dataset.field = name;
  input.addEventListener("input", () => check(name));
  input.addEventListener("change", () => check(name));
  return input;
}

function infoText(name) {
  if (name === "RatiosCredit") return current.credit ?? "none stored";
  if (name === "QuotaUsed") return current.quota_used === null ? "none stored" : `${current.quota_used} bytes`;
  return "";
}

function row(name, spec, input, source) {
  const r = el("div", { class: "field", dataset: { row: name } });
  r.append(el("label", { htmlFor: input.id || "", textContent: spec.label }), input);
  const meta = el("div", { class: "meta" });
  if (source) {
    meta.append(el("span", { class: "source", textContent: source.text }));
    if (source.inherited) r.classList.add("inherited");
  }
  meta.append(helpLink(current.section, spec.key || name, spec.doc));
  r.append(meta, el("div", { class: "error", hidden: true }));
  return r;
}

function passwordRow(spec) {
  const p = current.password;
  const input = el("input", {
    type: "password", id: "f-NewPassword", autocomplete: "new-password",
    placeholder: p.set ? "new password (empty: keep the stored one)" : "new password",
  });
  input.dataset.field = "NewPassword";
  let status;
  if (current.role === "anonymous") status = "not checked for the anonymous account (CheckAnonPass asks for an e-mail address)";
  else if (!p.set && !isUsers()) status = "not set in the group: members use their own or the default account's";
  else if (!p.set) status = "no password: the account cannot log in";
  else if (p.empty) status = `an empty password${p.own ? "" : ` from [${p.from}]`}: any password logs in`;
  else status = p.own ? "a password is stored here (not shown)" : `inherited from [${p.from}] (not shown)`;
  const r = row("NewPassword", spec, input, { text: status, inherited: !p.own });
  const extra = el("div", { class: "meta acct-password" });
  if (p.own) {
    const clear = el("input", { type: "checkbox", id: "f-ClearPassword" });
    clear.dataset.field = "ClearPassword";
    extra.append(el("label", {}, clear, " remove this account's own password (inherit)"));
  }
  const otp = otpBox();
  if (otp) extra.append(otp);
  extra.append(el("div", { class: "warning", id: "acct-type-warning", hidden: true }));
  input.addEventListener("input", showTypeWarning);
  r.insertBefore(extra, r.querySelector(".error"));
  return r;
}

function effectiveType() {
  const select = form.querySelector('[data-field="PasswordType"]');
  const own = select ? select.value : current.values.PasswordType;
  const from = current.inherited.PasswordType;
  return (own || (from ? from.value : "")).toUpperCase();
}

function otpBox() {
  if (!isUsers()) return null;
  const box = el("div", { class: "acct-otp", id: "acct-otp" });
  const o = current.otp;
  let state;
  if (!o) state = "no chain yet: the next login starts one at sequence 999";
  else if (!o.valid) state = "the stored state is not readable: the next login starts a new chain";
  else state = `sequence ${o.sequence}, seed ${o.seed}`;
  const reinit = el("input", { type: "checkbox", id: "f-ReinitOtp" });
  reinit.dataset.field = "ReinitOtp";
  box.append(el("span", { class: "otp-state", textContent: `One-time passwords: ${state}` }),
    el("label", {}, reinit, " start a new chain on OK (re-initialise)"));
  return box;
}

function showOtpBox() {
  const box = form.querySelector("#acct-otp");
  if (box) box.hidden = !effectiveType().startsWith("OTP S/KEY");
  showTypeWarning();
}

// A regular password and a pass phrase are stored in different forms: a
// change between them needs the password set again.
function showTypeWarning() {
  const warning = form.querySelector("#acct-type-warning");
  if (!warning) return;
  const from = current.inherited.PasswordType;
  const was = (current.values.PasswordType || (from ? from.value : "")).toUpperCase();
  const otpNow = effectiveType().startsWith("OTP S/KEY");
  const needed = current.password.own && otpNow !== was.startsWith("OTP S/KEY") && !valueOf("NewPassword");
  warning.textContent = needed
    ? "The stored password is in the form of the old type: type it again here to store it in the new one."
    : "";
  warning.hidden = !needed;
}

// ---- Rules ----

function accessInput() {
  return accessRulesInput(current.access, current.access_inherited || [], () => check("Access"));
}

function accessValue() {
  return accessRulesValue(form.querySelector('[data-field="Access"]'));
}

function ipInput() {
  const box = rulesInput("IP", current.ip, () => check("IP"));
  box.id = "f-IP";
  appendInherited(box, current.ip_inherited || [], current.ip.length);
  return box;
}

// ---- Values, checks, save ----

function specOf(name) {
  for (const tab of TABS) for (const [field, spec] of tab.fields) if (field === name) return [tab, spec];
  return [null, null];
}

function valueOf(name) {
  const [, spec] = specOf(name);
  const input = form.querySelector(`[data-field="${name}"]`);
  if (!input) return "";
  if (spec && spec.type === "access") return accessValue();
  if (spec && spec.type === "ip") return rulesValue(input);
  if (input.type === "checkbox") return input.checked;
  return input.value;
}

function check(name) {
  const [, spec] = specOf(name);
  if (!spec) return true;
  const r = form.querySelector(`[data-row="${name}"]`);
  // An emptied field inherits again, and looks it.
  const plain = ["bool", "choice", "text"].includes(spec.type);
  if (r && plain) r.classList.toggle("inherited", !String(valueOf(name)).trim());
  let message = "";
  if (spec.type === "access") message = checkAccessRules(valueOf(name));
  else if (spec.type === "ip") message = checkRules(valueOf(name));
  else if (spec.check) message = spec.check(valueOf(name).trim());
  if (name === "PasswordType") showOtpBox();
  setError(name, message);
  return !message;
}

function setError(name, message) {
  const r = form.querySelector(`[data-row="${name}"]`);
  if (!r) return;
  r.classList.toggle("invalid", Boolean(message));
  const error = r.querySelector(".error");
  error.textContent = message || "";
  error.hidden = !message;
}

function formValues() {
  const values = {};
  for (const tab of TABS) {
    for (const [name, spec] of tab.fields) {
      if (spec.type === "info" || spec.type === "password") continue;
      if (spec.usersOnly && !isUsers()) continue;
      values[name] = valueOf(name);
    }
  }
  values.NewPassword = valueOf("NewPassword");
  values.ClearPassword = Boolean(valueOf("ClearPassword"));
  values.ReinitOtp = Boolean(valueOf("ReinitOtp")) && effectiveType().startsWith("OTP S/KEY");
  return values;
}

function showTab(id) {
  activeTab = id;
  for (const pane of form.querySelectorAll(".acct-pane")) pane.hidden = pane.dataset.tab !== id;
  for (const b of form.querySelectorAll(".acct-tabs button")) b.classList.toggle("selected", b.dataset.tab === id);
}

async function save() {
  showBanner("", "ok", false);
  if (!current) return showBanner("Select or add an account first.", "error", false);
  for (const tab of TABS) {
    for (const [name, spec] of tab.fields) {
      if (spec.type === "info" || spec.type === "password" || (spec.usersOnly && !isUsers())) continue;
      if (!check(name)) {
        showTab(tab.id);
        form.querySelector(`[data-field="${name}"]`)?.focus();
        return showBanner(`${spec.label}: check this field; nothing was saved.`, "error", false);
      }
    }
  }
  const { status, body } = await post(`/api/setup/${page}`, {
    action: "save", account: current.name, create: Boolean(current.isNew), values: formValues(), base: current.base,
  });
  if (status === 200) {
    await load(body.account);
    return showBanner("Saved.", "ok", false);
  }
  if (status === 422 && body.field) {
    const [tab] = specOf(body.field);
    if (tab) showTab(tab.id);
    setError(body.field === "NewPassword" || body.field === "ReinitOtp" ? "NewPassword" : body.field, body.message);
  }
  showBanner(`${body.error || `HTTP ${status}`}; nothing was saved.`, "error", status === 409);
}

// ---- Rendering ----

function renderEditor() {
  const box = el("fieldset", { class: "acct-editor" });
  if (!current) {
    box.append(el("legend", {}, "No account selected"),
      el("p", { class: "acct-note" }, "Choose an account in the list, or type a name and Add."));
    return box;
  }
  const title = current.isNew ? `${displayName(current)}: new, OK creates it` : displayName(current);
  const chain = current.chain && current.chain.length > 1
    ? `Empty fields inherit from ${current.chain.slice(1).map((s) => `[${s}]`).join(", then ")}.`
    : current.role === "anonymous" ? "The anonymous account inherits nothing." : "";
  box.append(el("legend", {}, title), el("p", { class: "acct-note" }, chain));
  const tabs = el("nav", { class: "acct-tabs" });
  for (const tab of TABS) {
    const b = el("button", { type: "button", textContent: tab.title, dataset: { tab: tab.id } });
    b.addEventListener("click", () => showTab(tab.id));
    tabs.append(b);
  }
  box.append(tabs);
  for (const tab of TABS) {
    const pane = el("div", { class: "acct-pane", dataset: { tab: tab.id } });
    for (const [name, spec] of tab.fields) {
      if (spec.usersOnly && !isUsers()) continue;
      if (spec.type === "password") pane.append(passwordRow(spec));
      else if (spec.type === "info") pane.append(row(name, spec, el("output", { id: `f-${name}`, textContent: infoText(name) }), null));
      else if (spec.type === "access") pane.append(row(name, spec, accessInput(), null));
      else if (spec.type === "ip") pane.append(row(name, spec, ipInput(), null));
      else pane.append(row(name, spec, fieldInput(name, spec), sourceText(name, spec)));
    }
    box.append(pane);
  }
  return box;
}

function render() {
  form.classList.add("accounts");
  const groups = el("datalist", { id: "acct-groups" });
  for (const g of loaded.groups || []) groups.append(new Option(g, g));
  form.replaceChildren(renderList(), renderEditor(), groups);
  if (current) {
    showTab(activeTab);
    showOtpBox();
  }
}

async function load(selectName) {
  // Until the answer is shown, the form on the page is the old one.
  document.body.dataset.loaded = "no";
  const body = await loadPageValues(page);
  if (!body) return;
  loaded = body;
  const wanted = selectName === undefined ? current && current.name : selectName;
  current = loaded.accounts.find((a) => wanted && a.name.toLowerCase() === wanted.toLowerCase())
    || (isUsers() ? loaded.accounts.find((a) => a.role === "default") : loaded.accounts[0]) || null;
  render();
  document.body.dataset.loaded = "yes";
}

export function startAccounts(name) {
  page = name;
  document.getElementById("setup-save").addEventListener("click", save);
  const again = () => {
    showBanner("", "ok", false);
    load();
  };
  document.getElementById("setup-revert").addEventListener("click", again);
  reloadButton.addEventListener("click", again);
  getState()
    .then(() => load())
    .catch((error) => showBanner(String(error), "error", false));
}
