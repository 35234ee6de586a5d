// The FTP-Server setup page against the real server: what a save writes
// into the file and what the running server does with it at once
// (listeners, speed limit, security), a field that does not parse, and a
// hand edit of the file that makes the next save refuse.

import assert from "node:assert/strict";
import fs from "node:fs";
import { after, before, describe, test } from "node:test";
import { launchBrowser, openConsole, screenshot, waitText } from "./lib/browser.js";
import { FtpPeer } from "./lib/ftp.js";
import { freePort, Tovrik } from "./lib/tovrik.js";

const SECURITY_OFF = "SECURITY SWITCHED OFF! - NO ACCESS RESTRICTIONS";

async function openSetup(console, server, name) {
  const page = await console.context().newPage();
  await page.goto(`${server.consoleUrl}/page/${name}`);
  await page.waitForSelector('body[data-loaded="yes"]');
  return page;
}

async function save(page) {
  await page.click("#setup-save");
  return waitText(page, "#setup-banner-text", /\S/);
}

// The greeting on `port`, polled until it comes (a listener is built
// asynchronously) or the deadline passes.
async function waitGreeting(port, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const answer = await FtpPeer.greeting(port);
    if (answer.ok || Date.now() > deadline) return answer;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

function iniValue(server, key) {
  const match = new RegExp(`^${key}=(.*)$`, "m").exec(fs.readFileSync(server.configPath, "utf8"));
  return match ? match[1] : null;
}

describe("FTP-Server setup page", () => {
  let server;
  let browser;
  let console;

  before(async () => {
    // Assigned before starting, so that a failed start is still stopped.
    server = new Tovrik();
    await server.start();
    browser = await launchBrowser();
    console = await openConsole(browser, server);
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    server?.cleanUp();
  });

  test("shows the file's values, where they come from, and a screenshot", async () => {
    const page = await openSetup(console, server, "ftp-server");
    assert.equal(await page.inputValue('[data-field="PortNr"]'), String(server.ftpPort));
    assert.equal(await page.inputValue('[data-field="MaxNrUsers"]'), "");
    const row = page.locator('[data-row="MaxNrUsers"]');
    assert.match(await row.getAttribute("class"), /inherited/);
    assert.match(await row.locator(".source").textContent(), /not set: default \(empty\)/);
    await page.setViewportSize({ width: 1100, height: 1250 });
    await screenshot(page, "setup-ftp-server");
    await page.close();
  });

  test("a user limit that does not parse applies nothing, not even the good fields", async () => {
    const before = fs.readFileSync(server.configPath, "utf8");
    const page = await openSetup(console, server, "ftp-server");
    await page.fill('[data-field="SpeedLimit"]', "50");
    await page.fill('[data-field="MaxNrUsers"]', "ten");
    // The page refuses it as typed; the server refuses it too (below).
    assert.match(await save(page), /User limit|MaxNrUsers/);
    assert.equal(await page.locator('[data-row="MaxNrUsers"] .error').isVisible(), true);
    const { status, body } = await page.evaluate(async () => {
      const state = await (await fetch("/api/state")).json();
      const loaded = await (await fetch("/api/setup/ftp-server")).json();
      loaded.values.MaxNrUsers = "ten";
      loaded.values.SpeedLimit = "50";
      const answer = await fetch("/api/setup/ftp-server", {
        method: "POST",
        headers: { "Content-Type": "application/json", "X-CSRF-Token": state.csrf },
        body: JSON.stringify({ values: loaded.values, base: loaded.base }),
      });
      return { status: answer.status, body: await answer.json() };
    });
    assert.equal(status, 422);
    assert.equal(body.field, "MaxNrUsers");
    assert.equal(fs.readFileSync(server.configPath, "utf8"), before);
    await page.close();
  });

  test("a speed limit of 100 KB/s is written as 102400 and slows the next download", async () => {
    server.writeFile("alice/big.bin", 400 * 1024);
    const page = await openSetup(console, server, "ftp-server");
    await page.fill('[data-field="SpeedLimit"]', "100");
    assert.equal(await save(page), "Saved.");
    assert.equal(iniValue(server, "SpeedLimit"), "102400");
    const peer = await FtpPeer.login(server.ftpPort);
    const started = Date.now();
    await peer.download("big.bin");
    const done = await peer.downloadDone;
    const elapsed = Date.now() - started;
    await peer.quit();
    await peer.end();
    assert.equal(done.bytes, 400 * 1024);
    // 400 KiB at 100 KiB/s takes four seconds; even a full second's burst
    // leaves three. Only a lower bound: a slow machine cannot break it.
    assert.ok(elapsed >= 2500, `download took ${elapsed} ms`);
    await page.fill('[data-field="SpeedLimit"]', "0");
    assert.equal(await save(page), "Saved.");
    assert.equal(iniValue(server, "SpeedLimit"), null);
    await page.close();
  });

  test("a new port listens at once and the old one is closed", async () => {
    const oldPort = server.ftpPort;
    const newPort = await freePort();
    const page = await openSetup(console, server, "ftp-server");
    await page.fill('[data-field="PortNr"]', String(newPort));
    assert.equal(await save(page), "Saved.");
    assert.equal(iniValue(server, "PortNr"), String(newPort));
    const greeting = await waitGreeting(newPort);
    assert.ok(greeting.ok, greeting.text);
    assert.equal((await FtpPeer.greeting(oldPort)).ok, false);
    server.ftpPort = newPort;
    await page.close();
  });

  test("Security off logs 2019 and lets any name in; on again restores the accounts", async () => {
    const page = await openSetup(console, server, "ftp-server");
    await page.setChecked('[data-field="Security"]', false);
    assert.equal(await save(page), "Saved.");
    assert.equal(iniValue(server, "Security"), "OFF");
    assert.match(fs.readFileSync(server.logPath, "utf8"), new RegExp(SECURITY_OFF.replace(/[!.-]/g, "\\$&")));
    const anyone = await FtpPeer.login(server.ftpPort, "nobody-at-all", "whatever");
    await anyone.quit();
    await anyone.end();

    await page.setChecked('[data-field="Security"]', true);
    assert.equal(await save(page), "Saved.");
    assert.equal(iniValue(server, "Security"), "ON");
    const stranger = new FtpPeer(server.ftpPort);
    assert.equal((await stranger.send("connect")).ok, true);
    assert.equal((await stranger.send("login nobody-at-all whatever")).ok, false);
    await stranger.end();
    const alice = await FtpPeer.login(server.ftpPort);
    await alice.quit();
    await alice.end();
    await page.close();
  });

  test("a hand edit of the file after loading makes the save refuse and is kept", async () => {
    const page = await openSetup(console, server, "ftp-server");
    const text = fs.readFileSync(server.configPath, "utf8");
    fs.writeFileSync(server.configPath, text.replace("[GLOBAL]\n", "[GLOBAL]\nMaxNrUsers=7\n"));
    await page.fill('[data-field="MaxNrUsers"]', "20");
    assert.match(await save(page), /changed on disk.*\[GLOBAL\]MaxNrUsers/);
    assert.equal(await page.isVisible("#setup-reload"), true);
    assert.equal(iniValue(server, "MaxNrUsers"), "7");
    await page.click("#setup-reload");
    await page.waitForFunction(() => document.querySelector('[data-field="MaxNrUsers"]').value === "7");
    await page.fill('[data-field="MaxNrUsers"]', "20");
    assert.equal(await save(page), "Saved.");
    assert.equal(iniValue(server, "MaxNrUsers"), "20");
    await page.close();
  });
});
