// The user information window: one row per session (the server's row text,
// its tab-separated fields shown as columns), the selected session's
// details refreshed once a second, the tracking view of its commands and
// replies, and the kill dialog. The server tells of changes with the
// "userinfo" events (codes 3, 4, 5, 13) and sends every command and reply
// line as a "track" event while this window is open.

import { getState, post } from "./api.js";

const REFRESH_MS = 1000;
const TRACK_LIMIT = 30000; // characters kept in the tracking view

const $ = (id) => document.getElementById(id);

let rows = []; // the rows shown, in order, as the server sent them
let selected = 0; // the selected session number, 0 for none
let lastSpeed = 0; // the last speed shown, for smoothing
let placementApplied = false;
const seen = new Map(); // session -> {bytes, at} for the per-row speed

// The eight groups of an IPv6 address as numbers, or null when `text` is
// not one ("::" stands for the groups left out).
function ipv6Groups(text) {
  const halves = text.split("::");
  if (halves.length > 2) return null;
  const groups = halves.map((half) => (half === "" ? [] : half.split(":")));
  const count = groups[0].length + (groups[1]?.length ?? 0);
  if (halves.length === 1 ? count !== 8 : count > 7) return null;
  const all = halves.length === 1 ? groups[0] : [...groups[0], ...Array(8 - count).fill("0"), ...groups[1]];
  if (!all.every((g) => /^[0-9a-fA-F]{1,4}$/.test(g))) return null;
  return all.map((g) => parseInt(g, 16));
}

// 10.1.2.3 -> 10.*.*.*, 150.1.2.3 -> 150.1.*.*, 200.1.2.3 -> 200.1.2.*; a
// text that starts with no number counts as 192. An IPv6 address widens to
// its /64 network, in the prefix form the access rules read.
export function widenAddress(address) {
  const text = address.trim();
  if (text.includes(":")) {
    const groups = ipv6Groups(text.replace(/\/\d+$/, ""));
    if (groups) return `${groups.slice(0, 4).map((g) => g.toString(16)).join(":")}::/64`;
  }
  const parts = text.split(".");
  const first = /^\d+/.test(parts[0]) ? parseInt(parts[0], 10) : 192;
  if (first < 128) return `${parts[0]}.*.*.*`;
  if (first < 192) return `${parts[0]}.${parts[1] ?? "*"}.*.*`;
  return `${parts[0]}.${parts[1] ?? "*"}.${parts[2] ?? "*"}.*`;
}

async function fetchJson(path) {
  const response = await fetch(path, { cache: "no-store", credentials: "same-origin" });
  if (!response.ok) throw new Error(`${path}: HTTP ${response.status}`);
  return response.json();
}

function rowIndex(session) {
  return rows.findIndex((row) => row.session === session);
}

function formatSpeed(bytesPerSecond) {
  if (bytesPerSecond >= 1024 * 1024) return `${(bytesPerSecond / 1048576).toFixed(1)} MB/s`;
  if (bytesPerSecond >= 1024) return `${(bytesPerSecond / 1024).toFixed(1)} KB/s`;
  return `${Math.round(bytesPerSecond)} B/s`;
}

// The progress and speed cells of a transfer row.
function transferCells(row, now) {
  const moving = row.activity === "send" || row.activity === "receive" || row.activity === "list";
  const before = seen.get(row.session);
  let speed = "";
  if (moving && before && now > before.at && row.bytes >= before.bytes) {
    speed = formatSpeed(((row.bytes - before.bytes) * 1000) / (now - before.at));
  } else if (moving && row.activity === "send") {
    speed = formatSpeed(row.rate);
  }
  if (!before || row.bytes !== before.bytes || !moving) seen.set(row.session, { bytes: row.bytes, at: now });
  const progress = document.createElement("progress");
  if (row.activity === "send" && row.size > 0) {
    progress.max = row.size;
    progress.value = Math.min(row.bytes, row.size);
  }
  progress.hidden = !(row.activity === "send" && row.size > 0);
  return { progress, speed };
}

function buildRow(row, now) {
  const tr = document.createElement("tr");
  tr.dataset.session = String(row.session);
  tr.dataset.text = row.text;
  for (let i = 0; i < 6; i++) {
    const td = document.createElement("td");
    td.textContent = row.fields[i] ?? "";
    tr.append(td);
  }
  const { progress, speed } = transferCells(row, now);
  const bar = document.createElement("td");
  bar.append(progress);
  const rate = document.createElement("td");
  rate.className = "ui-speed";
  rate.textContent = speed;
  tr.append(bar, rate);
  tr.addEventListener("click", () => select(row.session));
  return tr;
}

function applyFilter() {
  const needle = $("ui-filter").value.trim().toLowerCase();
  for (const tr of document.querySelectorAll("#ui-rows tbody tr")) {
    tr.hidden = needle !== "" && !tr.dataset.text.toLowerCase().includes(needle);
  }
}

// Shows `fresh` rows; a row whose text is unchanged keeps its element.
function render(fresh) {
  const now = Date.now();
  const body = document.querySelector("#ui-rows tbody");
  const old = new Map([...body.children].map((tr) => [tr.dataset.session, tr]));
  const wanted = fresh.map((row) => {
    const kept = old.get(String(row.session));
    if (kept && kept.dataset.text === row.text) {
      const { progress, speed } = transferCells(row, now);
      kept.children[6].replaceChildren(progress);
      kept.children[7].textContent = speed;
      return kept;
    }
    return buildRow(row, now);
  });
  body.replaceChildren(...wanted);
  rows = fresh;
  document.body.dataset.renders = String(Number(document.body.dataset.renders ?? 0) + 1);
  for (const tr of wanted) tr.setAttribute("aria-selected", String(Number(tr.dataset.session) === selected));
  applyFilter();
}

async function refill() {
  const answer = await fetchJson("/api/user-info");
  if (!placementApplied) {
    placementApplied = true;
    applyPlacement(answer.placement);
  }
  render(answer.rows);
}

function clearDetails() {
  for (const id of ["d-connected", "d-idle", "d-speed", "d-down", "d-up", "d-same-address", "d-description", "d-path"])
    $(id).textContent = "";
}

function appendTracking(text) {
  const pre = $("ui-track-text");
  let content = pre.textContent + text + "\n";
  if (content.length > TRACK_LIMIT) content = content.slice(content.length - TRACK_LIMIT);
  pre.textContent = content;
  pre.scrollTop = pre.scrollHeight;
}

function select(session) {
  if (session === selected) return;
  clearDetails();
  selected = session;
  lastSpeed = 0;
  for (const tr of document.querySelectorAll("#ui-rows tbody tr"))
    tr.setAttribute("aria-selected", String(Number(tr.dataset.session) === selected));
  $("ui-kill").disabled = selected === 0;
  document.body.dataset.selected = String(selected);
  if (selected !== 0 && !$("ui-tracking").hidden)
    appendTracking(`************* Now tracking user no. ${selected} *************`);
  if (selected !== 0) refreshDetails();
}

async function refreshDetails() {
  if (selected === 0) return;
  const session = selected;
  const detail = await fetchJson(`/api/user-info/${session}`);
  if (session !== selected) return;
  if (!detail.found) {
    clearDetails();
    return;
  }
  $("d-connected").textContent = detail.connected;
  $("d-idle").textContent = detail.idle;
  const speed = Math.trunc((detail.bytes_last_second + lastSpeed) / 2);
  $("d-speed").textContent = speed < 0 ? "" : String(speed);
  lastSpeed = speed;
  $("d-down").textContent = String(detail.down);
  $("d-up").textContent = String(detail.up);
  $("d-description").textContent = detail.description;
  $("d-path").textContent = detail.path;
  const row = rows[rowIndex(session)];
  $("d-same-address").textContent = row ? String(rows.filter((r) => r.address === row.address).length) : "";
}

// After a session came or went: keep the selection when it is still
// listed, else the row before its old place (not the first), else the
// first row, else none.
async function refillAndReselect() {
  const oldIndex = rowIndex(selected);
  await refill();
  if (selected !== 0 && rowIndex(selected) >= 0) return;
  let next = 0;
  if (rows.length > 0) next = oldIndex - 1 >= 1 && oldIndex - 1 < rows.length ? rows[oldIndex - 1].session : rows[0].session;
  selected = -1; // forces the selection change
  select(next);
}

function onNotice(notice) {
  if (notice.code === 3 || notice.code === 4) refillAndReselect();
  else if (notice.code === 5) refill();
  else if (notice.code === 13 && notice.session === selected) refreshDetails();
}

function onTrack(event) {
  const match = /^\((\d+)\) (.*)$/s.exec(event.line);
  if (!match || Number(match[1]) !== selected || $("ui-tracking").hidden) return;
  appendTracking(match[2]);
}

function openTracking() {
  const view = $("ui-tracking");
  if (view.hidden) {
    view.hidden = false;
    if (selected !== 0) appendTracking(`************* Now tracking user no. ${selected} *************`);
  }
  view.scrollIntoView();
}

function applyPlacement(placement) {
  if (!Array.isArray(placement) || placement.length !== 4) return;
  const [x, y, width, height] = placement;
  try {
    window.moveTo(x, y);
    window.resizeTo(width, height);
  } catch {
    // a window the page did not open itself cannot be moved
  }
}

function openKillDialog() {
  const row = rows[rowIndex(selected)];
  if (!row) return;
  const session = row.session;
  $("ui-kill-title").textContent = `"${row.user}"?`;
  $("ui-kill-address").value = row.address;
  $("ui-kill-block").checked = false;
  $("ui-kill-disable").checked = false;
  const dialog = $("ui-kill-dialog");
  dialog.dataset.session = String(session);
  dialog.showModal();
}

async function onKillClosed() {
  const dialog = $("ui-kill-dialog");
  if (dialog.returnValue !== "ok") return;
  await post("/api/user-info/kill", {
    session: Number(dialog.dataset.session),
    address: $("ui-kill-address").value,
    block: $("ui-kill-block").checked,
    disable: $("ui-kill-disable").checked,
  });
}

function watch(on) {
  return post("/api/user-info/watch", { on });
}

function savePlacement() {
  const body = { x: window.screenX, y: window.screenY, width: window.outerWidth, height: window.outerHeight };
  // keepalive: the requests must outlive the page that is closing
  for (const [path, data] of [["/api/user-info/placement", body], ["/api/user-info/watch", { on: false }]]) {
    fetch(path, {
      method: "POST",
      keepalive: true,
      credentials: "same-origin",
      headers: { "Content-Type": "application/json", "X-CSRF-Token": window.tovrikCsrf ?? "" },
      body: JSON.stringify(data),
    }).catch(() => {});
  }
}

async function start() {
  const state = await getState();
  window.tovrikCsrf = state.csrf;
  await watch(true);
  const events = new EventSource("/events");
  events.addEventListener("userinfo", (e) => onNotice(JSON.parse(e.data)));
  events.addEventListener("track", (e) => onTrack(JSON.parse(e.data)));
  // Anything missed while the stream was away comes back with a full refill.
  events.addEventListener("open", () => refillAndReselect());
  $("ui-filter").addEventListener("input", applyFilter);
  $("ui-track").addEventListener("click", openTracking);
  $("ui-kill").addEventListener("click", openKillDialog);
  $("ui-kill-widen").addEventListener("click", () => {
    $("ui-kill-address").value = widenAddress($("ui-kill-address").value);
  });
  $("ui-kill-dialog").addEventListener("close", onKillClosed);
  window.addEventListener("pagehide", savePlacement);
  await refill();
  if (rows.length > 0) select(rows[0].session);
  document.body.dataset.ready = "true";
  setInterval(async () => {
    await refill();
    await refreshDetails();
  }, REFRESH_MS);
}

start();
