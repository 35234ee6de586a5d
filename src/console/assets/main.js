// The main window page: wires the server's state and live events to the
// views (menu bar, tool bar, log, status bar, tray, chart) and the operator's
// clicks and keys to the server's commands.

import { LoginRequired, answerExit, command, getState, logout, setCsrfToken } from "./api.js";
import { ThroughputChart } from "./chart.js";
import { connectEvents } from "./events.js";
import { ExitDialog } from "./exitdialog.js";
import { hasIcon, iconSvg } from "./icons.js";
import { matchesAccelerator, parseAccelerator, plainLabel } from "./labels.js";
import { LogView } from "./logview.js";
import { MenuBar, TrayMenu } from "./menus.js";

const COPY = 200;
const HELP_TOPICS = 406;
const PANES = ["throughput", "sockets", "users", "transfers"];

const $ = (selector) => document.querySelector(selector);

const model = { menus: [], view: {}, toolbar: [], trayMenu: [], ended: false };

const log = new LogView($("#log"), $("#log-follow"));
const chart = new ThroughputChart($("#chart"), $("#chart-scale"), $("#chart-span"));
const menuBar = new MenuBar($("#menubar"), { onCommand: runCommand, onOpen: refreshMenus });
const trayMenu = new TrayMenu($("#appbar"), $("#tray-button"), { onCommand: runCommand, onOpen: refreshMenus });
const exitDialog = new ExitDialog($("#exit-dialog"), { onAnswer: sendExitAnswer, onHelp: () => runCommand(HELP_TOPICS) });

// --- rendering ---

function renderState(state) {
  if (logRefresh) logRefresh.superseded = true;
  setCsrfToken(state.csrf);
  applyStatus(state);
  model.trayMenu = state.tray_menu || [];
  model.toolbar = state.toolbar || [];
  applyView(state.view || {}, state.menus || []);
  log.setFont(state.log_font);
  log.setText(state.log || "");
  chart.setHistory(state.history);
  document.body.dataset.loaded = "true";
}

function applyStatus(status) {
  document.title = status.title;
  $("#window-title").textContent = status.title;
  const panes = status.panes || {};
  for (const name of PANES) {
    const pane = document.querySelector(`[data-pane=${name}] .pane-text`);
    if (typeof panes[name] === "string") pane.textContent = panes[name];
  }
  const tray = status.tray || {};
  if (tray.icon) {
    const href = `/assets/${tray.icon}.svg`;
    const favicon = $("#favicon");
    if (favicon.getAttribute("href") !== href) favicon.setAttribute("href", href);
    $("#tray-icon").setAttribute("src", href);
    $("#tray-button").dataset.icon = tray.icon;
  }
  if (typeof tray.tooltip === "string") $("#tray-tooltip").textContent = tray.tooltip;
  document.body.classList.toggle("window-hidden", tray.menu === "TrayShowMenu");
  $("#chip-offline").hidden = status.listening !== false;
  $("#chip-exit").hidden = status.exit_pending !== true;
  $("#sessions-count").textContent = String(status.sessions ?? 0);
  $("#sessions-anonymous").textContent = String(status.anonymous ?? 0);
  if (typeof status.t === "number") {
    chart.push({ t: status.t, bps: status.throughput_bps || 0, sessions: status.sessions || 0 });
  }
}

function applyView(view, menus) {
  model.view = view;
  model.menus = menus;
  menuBar.update(menus, view.menu_images === true);
  trayMenu.update(trayItems(), view.menu_images === true);
  renderToolbar();
}

function menuItem(id) {
  for (const menu of model.menus) {
    const item = menu.items.find((i) => i.id === id);
    if (item) return item;
  }
  return null;
}

// The tray menu's items with the enabled/checked state of the same command
// in the main menu.
function trayItems() {
  return model.trayMenu.map((item) => {
    const main = menuItem(item.id);
    return main ? { ...item, enabled: main.enabled, checked: main.checked } : item;
  });
}

function renderToolbar() {
  const bar = $("#toolbar");
  bar.hidden = model.view.toolbar === false;
  bar.replaceChildren(
    ...model.toolbar.map((id) => {
      if (id === 0) {
        const gap = document.createElement("span");
        gap.className = "toolbar-separator";
        gap.setAttribute("role", "separator");
        return gap;
      }
      const item = menuItem(id) || { id, label: String(id) };
      const button = document.createElement("button");
      button.type = "button";
      button.className = "toolbar-button";
      button.dataset.id = String(id);
      const name = plainLabel(item.label);
      button.title = item.accel ? `${name} (${item.accel})` : name;
      button.setAttribute("aria-label", name);
      if (typeof item.checked === "boolean") button.setAttribute("aria-pressed", String(item.checked));
      button.disabled = item.enabled === false;
      if (hasIcon(id)) button.append(iconSvg(id));
      button.addEventListener("click", () => runCommand(id));
      return button;
    }),
  );
}

// --- commands ---

async function refreshMenus() {
  try {
    const state = await getState();
    model.trayMenu = state.tray_menu || model.trayMenu;
    applyView(state.view || model.view, state.menus || model.menus);
  } catch (error) {
    if (!(error instanceof LoginRequired)) console.warn(error);
  }
}

let toastTimer = 0;
function toast(text) {
  const box = $("#toast");
  box.textContent = text;
  box.hidden = false;
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => (box.hidden = true), 4000);
}

async function copySelection() {
  const text = log.selectedText();
  if (!text) return;
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    document.execCommand("copy");
  }
}

function openPage(url) {
  const opened = window.open(url, `tovrik${url.replace(/\W/g, "-")}`);
  if (!opened) toast(`Open ${url} in a new tab.`);
}

async function runCommand(id) {
  if (model.ended) return;
  if (id === COPY) {
    await copySelection();
    return;
  }
  try {
    handleAnswer(await command(id));
  } catch (error) {
    if (!(error instanceof LoginRequired)) toast("The server did not answer.");
  }
}

function handleAnswer({ status, body }) {
  if (status >= 400) {
    toast(body.error || `HTTP ${status}`);
    return;
  }
  if (body.state) renderState(body.state);
  if (body.open) openPage(body.open);
  if (body.dialog) exitDialog.show(body.dialog);
  if (body.exiting) showEnded();
}

async function sendExitAnswer(ok, wait) {
  try {
    handleAnswer(await answerExit(ok, wait));
  } catch (error) {
    if (!(error instanceof LoginRequired)) toast("The server did not answer.");
  }
}

function showEnded() {
  model.ended = true;
  stream.stop();
  $("#conn-lost").hidden = true;
  $("#ended").hidden = false;
}

// --- keyboard ---

function acceleratorCommand(event) {
  for (const item of menuBar.allItems()) {
    if (item.accel && matchesAccelerator(parseAccelerator(item.accel), event)) return item.id;
  }
  return 0;
}

document.addEventListener("keydown", (event) => {
  if (exitDialog.isOpen || model.ended) return;
  if (menuBar.handleKey(event) || trayMenu.handleKey(event)) {
    event.preventDefault();
    return;
  }
  const id = acceleratorCommand(event);
  if (id) {
    event.preventDefault();
    runCommand(id);
    return;
  }
  if (event.key === "F10" && !event.altKey && !event.ctrlKey) {
    event.preventDefault();
    menuBar.open(0, true);
    return;
  }
  if (event.altKey && !event.ctrlKey && /^Key[A-Z]$/.test(event.code)) {
    if (menuBar.openByMnemonic(event.code.slice(3).toLowerCase())) event.preventDefault();
  }
});

// --- log window ---

// While the log is re-read after the server trimmed it: the text appended
// since the request left, and whether a full state has replaced it.
let logRefresh = null;

function onLogEvent(data) {
  log.append(data.append);
  if (logRefresh) {
    logRefresh.pending.push(data.append);
    logRefresh.again ||= data.trimmed === true;
  } else if (data.trimmed) {
    refreshLog();
  }
}

// The chunks that the snapshot `text` lacks: it holds the leading ones that
// arrived before it was taken (they end it), not the later ones.
function chunksAfter(text, chunks) {
  for (let k = chunks.length; k > 0; k--) {
    if (text.endsWith(chunks.slice(0, k).join(""))) return chunks.slice(k).join("");
  }
  return chunks.join("");
}

async function refreshLog() {
  logRefresh = { pending: [], again: false, superseded: false };
  let state = null;
  try {
    state = await getState();
  } catch (error) {
    if (!(error instanceof LoginRequired)) console.warn(error);
  }
  const { pending, again, superseded } = logRefresh;
  logRefresh = null;
  if (state && !superseded) log.setText(state.log + chunksAfter(state.log, pending));
  if (again && !superseded) refreshLog();
}

// --- start ---

// The "connection lost" banner; body[data-stream] tells scripts the same.
function setConnected(connected) {
  $("#conn-lost").hidden = connected || model.ended;
  document.body.dataset.stream = connected ? "open" : "lost";
}

$("#logout").addEventListener("click", async () => {
  try {
    await logout();
  } finally {
    window.location.replace("/");
  }
});
$("#show-window").addEventListener("click", () => runCommand(500));
$("#reload").addEventListener("click", () => window.location.reload());

const stream = connectEvents({
  connected: () => setConnected(true),
  lost: () => setConnected(false),
  state: renderState,
  log: onLogEvent,
  clear: () => log.clear(),
  status: applyStatus,
  view: (data) => applyView(data.view || model.view, data.menus || model.menus),
  exit: showEnded,
});

getState().then(renderState, (error) => {
  if (!(error instanceof LoginRequired)) console.warn(error);
});
