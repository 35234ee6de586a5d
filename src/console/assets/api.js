// Requests to the console server. The CSRF token arrives with every state
// snapshot; every state-changing request carries it. A 401 means the
// session is gone (server restarted, logged out): back to the login page.

let csrfToken = "";

export function setCsrfToken(token) {
  if (token) csrfToken = token;
}

export class LoginRequired extends Error {}

function toLogin() {
  window.location.replace("/");
  return new LoginRequired("login required");
}

async function readJson(response) {
  try {
    return await response.json();
  } catch {
    return {};
  }
}

export async function getState() {
  const response = await fetch("/api/state", { cache: "no-store", credentials: "same-origin" });
  if (response.status === 401) throw toLogin();
  if (!response.ok) throw new Error(`state: HTTP ${response.status}`);
  const state = await response.json();
  setCsrfToken(state.csrf);
  return state;
}

// POSTs a JSON body; resolves to {status, body} for any HTTP answer.
export async function post(path, body) {
  const response = await fetch(path, {
    method: "POST",
    credentials: "same-origin",
    headers: { "Content-Type": "application/json", "X-CSRF-Token": csrfToken },
    body: JSON.stringify(body),
  });
  if (response.status === 401) throw toLogin();
  return { status: response.status, body: await readJson(response) };
}

export function command(id) {
  return post("/api/command", { id });
}

export function answerExit(ok, wait) {
  return post("/api/exit", { ok, wait });
}

export function logout() {
  return post("/api/logout", {});
}
