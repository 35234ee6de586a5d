// Nobody reaches the console without a credential: the page, the state and
// the event stream all need the session cookie; a wrong password is refused
// (slowly); the start-up token logs in once; state-changing requests need
// the CSRF token and the console's own origin.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { launchBrowser, openConsole, waitLog, waitText } from "./lib/browser.js";
import { PASSWORD, Tovrik } from "./lib/tovrik.js";

const WRONG_PASSWORD_MIN_DELAY_MS = 1000;

async function login(server, body, headers = { Origin: server.consoleUrl }) {
  return fetch(`${server.consoleUrl}/api/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json", ...headers },
    body: JSON.stringify(body),
  });
}

function sessionCookie(response) {
  const cookie = response.headers.get("set-cookie") || "";
  const match = /tovrik_session=([0-9a-f]+)/.exec(cookie);
  return match ? `tovrik_session=${match[1]}` : null;
}

describe("console with a password", () => {
  let server;
  let browser;
  let cookie;
  let csrf;

  before(async () => {
    server = await new Tovrik().start();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    server?.cleanUp();
  });

  test("without the cookie: login page only, no state, no event stream", async () => {
    const page = await fetch(`${server.consoleUrl}/`);
    assert.equal(page.status, 200);
    const html = await page.text();
    assert.match(html, /type="password"/);
    assert.doesNotMatch(html, /Tovrik \[\d+\]|csrf|KBps/);
    for (const route of ["/api/state", "/events"]) {
      const response = await fetch(`${server.consoleUrl}${route}`);
      assert.equal(response.status, 401, route);
      assert.deepEqual(await response.json(), { error: "login required" }, route);
    }
    const forged = await fetch(`${server.consoleUrl}/events`, { headers: { Cookie: "tovrik_session=" + "0".repeat(64) } });
    assert.equal(forged.status, 401);
  });

  test("a wrong password is refused after a delay and logged without the password", async () => {
    const started = Date.now();
    const response = await login(server, { password: "not-the-password" });
    assert.equal(response.status, 401);
    assert.deepEqual(await response.json(), { error: "wrong password" });
    assert.ok(Date.now() - started >= WRONG_PASSWORD_MIN_DELAY_MS - 50, "refused without a delay");
    assert.equal(sessionCookie(response), null);
    assert.ok(!server.stdoutText.includes("not-the-password"), "the password reached the log");
  });

  test("a login without the console's own origin is refused", async () => {
    for (const headers of [{}, { Origin: "http://evil.example" }]) {
      const response = await login(server, { password: PASSWORD }, headers);
      assert.equal(response.status, 403, JSON.stringify(headers));
      assert.equal(sessionCookie(response), null);
    }
  });

  test("the right password gives a session cookie that opens state and stream", async () => {
    const response = await login(server, { password: PASSWORD });
    assert.equal(response.status, 200);
    assert.match(response.headers.get("set-cookie"), /HttpOnly/i);
    assert.match(response.headers.get("set-cookie"), /SameSite=Strict/i);
    cookie = sessionCookie(response);
    assert.ok(cookie);
    const state = await fetch(`${server.consoleUrl}/api/state`, { headers: { Cookie: cookie } });
    assert.equal(state.status, 200);
    const body = await state.json();
    assert.equal(body.title, "Tovrik [0]");
    csrf = body.csrf;
    assert.match(csrf, /^[0-9a-f]{16,}$/);
    const events = await fetch(`${server.consoleUrl}/events`, { headers: { Cookie: cookie } });
    assert.equal(events.status, 200);
    assert.match(events.headers.get("content-type"), /^text\/event-stream/);
    const reader = events.body.getReader();
    let text = "";
    while (!text.includes("\n\n")) text += new TextDecoder().decode((await reader.read()).value);
    assert.match(text, /^event: state\n/);
    await reader.cancel();
  });

  test("the wrong password in the form shows an error and stays on the login page", async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(`${server.consoleUrl}/`);
    await page.fill("#password", "guess");
    await page.click("#login-button");
    await waitText(page, "#login-error", "Wrong password.");
    assert.equal(await page.$("body.console"), null);
    await context.close();
  });

  // Each case: the request's headers beyond the cookie; all must be refused
  // with 403 and leave the server on-line.
  const refusedPosts = [
    ["no CSRF token", (h) => ({ ...h, "X-CSRF-Token": undefined })],
    ["a wrong CSRF token", (h) => ({ ...h, "X-CSRF-Token": "0".repeat(32) })],
    ["another origin", (h) => ({ ...h, Origin: "http://127.0.0.1:1" })],
  ];
  for (const [name, change] of refusedPosts) {
    test(`a command with ${name} is refused and changes nothing`, async () => {
      const headers = change({ "Content-Type": "application/json", Cookie: cookie, "X-CSRF-Token": csrf });
      for (const key of Object.keys(headers)) if (headers[key] === undefined) delete headers[key];
      const response = await fetch(`${server.consoleUrl}/api/command`, {
        method: "POST",
        headers,
        body: JSON.stringify({ id: 100 }),
      });
      assert.equal(response.status, 403);
      assert.ok((await response.json()).error);
      const state = await (await fetch(`${server.consoleUrl}/api/state`, { headers: { Cookie: cookie } })).json();
      assert.equal(state.online, true);
      assert.equal(state.listening, true);
      assert.ok(!state.log.includes("FTP Server going off-line..."));
    });
  }

  test("the same command with the token and no Origin (a script) is carried out", async () => {
    const post = (id) =>
      fetch(`${server.consoleUrl}/api/command`, {
        method: "POST",
        headers: { "Content-Type": "application/json", Cookie: cookie, "X-CSRF-Token": csrf },
        body: JSON.stringify({ id }),
      });
    assert.equal((await post(100)).status, 200);
    const page = await openConsole(browser, server);
    await waitLog(page, "FTP Server going off-line...");
    assert.equal((await post(100)).status, 200);
    await waitLog(page, "FTP Server on-line...");
    await page.context().close();
  });

  test("bad requests: malformed JSON, unknown command", async () => {
    const post = (body) =>
      fetch(`${server.consoleUrl}/api/command`, {
        method: "POST",
        headers: { "Content-Type": "application/json", Cookie: cookie, "X-CSRF-Token": csrf },
        body,
      });
    const malformed = await post("{");
    assert.equal(malformed.status, 400);
    assert.deepEqual(await malformed.json(), { error: "malformed JSON" });
    const unknown = await post(JSON.stringify({ id: 999 }));
    assert.equal(unknown.status, 400);
    assert.deepEqual(await unknown.json(), { error: "unknown command" });
  });

  test("logging out ends the session", async () => {
    const response = await fetch(`${server.consoleUrl}/api/logout`, {
      method: "POST",
      headers: { "Content-Type": "application/json", Cookie: cookie, "X-CSRF-Token": csrf },
      body: "{}",
    });
    assert.equal(response.status, 200);
    const state = await fetch(`${server.consoleUrl}/api/state`, { headers: { Cookie: cookie } });
    assert.equal(state.status, 401);
  });
});

describe("console without a password", () => {
  let server;
  let browser;

  before(async () => {
    server = await new Tovrik({ password: false }).start();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    server?.cleanUp();
  });

  test("the start-up URL with the token opens the main window; a wrong token does not", async () => {
    const url = server.tokenUrl;
    assert.ok(url, `no token URL in:\n${server.stdoutText}`);
    const context = await browser.newContext();
    const page = await context.newPage();

    const wrong = await page.goto(url.replace(/token=[\w-]+/, "token=0123456789abcdef"));
    assert.equal(wrong.status(), 401);
    assert.ok(await page.$("#password"));
    assert.match(await page.textContent("#login-error"), /token/);

    await page.goto(url);
    await page.waitForSelector("body.console");
    await page.waitForFunction(() => document.title === "Tovrik [0]");
    assert.ok(!page.url().includes("token"), "the token stays in the address bar");
    await context.close();
  });
});
