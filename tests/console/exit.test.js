// Exit and Shutdown: the confirmation with the number of sessions, the
// "wait until current users log out" box that sets exit pending (and the
// server then ends with its last session), Cancel, and OK without waiting.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { chooseMenu, launchBrowser, logCount, openConsole, waitLog, waitText } from "./lib/browser.js";
import { FtpPeer } from "./lib/ftp.js";
import { Tovrik } from "./lib/tovrik.js";

const PENDING = "Server exit pending - waiting for users to log out";
const CANCELED = "Canceled pending server exit";
const GOING_DOWN = "FTP server going down...";
const GOING_DOWN_REPLY = "421 Server is going down - please try again later.";

async function dialogShown(page) {
  await page.waitForSelector("#exit-dialog[open]");
  return {
    group: await page.textContent("#exit-dialog legend"),
    lines: await page.$$eval("#exit-dialog .exit-text p", (ps) => ps.map((p) => p.textContent)),
    waitLabel: await page.textContent("label[for=exit-wait] span"),
    waitLetter: await page.textContent("label[for=exit-wait] u"),
    waitChecked: await page.isChecked("#exit-wait"),
  };
}

async function answer(page, button, { wait } = {}) {
  if (wait !== undefined) await page.setChecked("#exit-wait", wait);
  await page.click(`#exit-${button}`);
  await page.waitForSelector("#exit-dialog", { state: "hidden" });
}

async function serverState(page) {
  return page.evaluate(async () => (await fetch("/api/state")).json());
}

describe("exit with sessions", () => {
  let server;
  let browser;
  let page;
  const peers = [];

  before(async () => {
    server = await new Tovrik().start();
    browser = await launchBrowser();
    page = await openConsole(browser, server);
  });
  after(async () => {
    await Promise.all(peers.map((p) => p.end()));
    await browser?.close();
    await server?.stop();
    server?.cleanUp();
  });

  test("one session: the 4010 text with 1; Cancel changes nothing", async () => {
    peers.push(await FtpPeer.login(server.ftpPort));
    await waitLog(page, "User ALICE logged in");
    await page.keyboard.press("Alt+X");
    assert.deepEqual(await dialogShown(page), {
      group: "Stop Server",
      lines: ["There is still 1 user logged in", "Are you sure you want to stop Tovrik?"],
      waitLabel: "Wait until current users log out",
      waitLetter: "W",
      waitChecked: false,
    });
    await answer(page, "cancel");
    const state = await serverState(page);
    assert.equal(state.exit_pending, false);
    assert.ok(!state.log.includes(CANCELED));
    assert.ok(server.running());
  });

  test("two sessions: the 4009 text with 2; the wait box sets exit pending, Cancel clears it", async () => {
    peers.push(await FtpPeer.login(server.ftpPort, "anonymous", "guest@example.com"));
    await waitText(page, "#sessions-count", "2");
    await chooseMenu(page, "&File", 102);
    const shown = await dialogShown(page);
    assert.deepEqual(shown.lines, ["There are still 2 users logged in", "Are you sure you want to stop Tovrik?"]);

    await answer(page, "ok", { wait: true });
    await waitLog(page, PENDING);
    await page.waitForSelector("#chip-exit", { state: "visible" });
    const refused = await FtpPeer.greeting(server.ftpPort);
    assert.equal(refused.text, GOING_DOWN_REPLY);

    // Asking again shows the box checked; OK again does not log twice.
    await page.keyboard.press("Alt+X");
    assert.equal((await dialogShown(page)).waitChecked, true);
    await answer(page, "ok", { wait: true });
    await page.keyboard.press("Alt+X");
    await dialogShown(page);
    await answer(page, "cancel");
    await waitLog(page, CANCELED);
    await page.waitForSelector("#chip-exit", { state: "hidden" });
    assert.equal(await logCount(page, PENDING), 1);
    const welcome = await FtpPeer.greeting(server.ftpPort);
    assert.equal(welcome.ok, true, welcome.text);
  });

  test("the tray menu's Shutdown asks too; with the box checked the server ends with its last session", async () => {
    await page.click("#tray-button");
    await page.click('.tray-panel .menu-item[data-id="102"]');
    await dialogShown(page);
    await answer(page, "ok", { wait: true });
    await waitLog(page, PENDING);

    const [alice, anonymous] = peers.splice(0);
    await alice.quit();
    await alice.end();
    await waitText(page, "#sessions-count", "1");
    assert.ok(server.running(), "ended with a session left");
    await anonymous.quit();
    await anonymous.end();
    assert.equal(await server.waitForExit(), 0);
    assert.ok(server.stdoutText.includes(GOING_DOWN));
    await page.waitForSelector("#ended", { state: "visible" });
  });
});

describe("exit without waiting", () => {
  let browser;
  before(async () => (browser = await launchBrowser()));
  after(async () => browser?.close());

  // [case, sessions to open, what the operator does]
  const cases = [
    ["no session: no dialog, the server ends", 0, async () => {}],
    ["one session, OK with the box clear: the server ends", 1, async (page) => answer(page, "ok", { wait: false })],
  ];
  for (const [name, sessions, confirm] of cases) {
    test(name, async () => {
      const server = await new Tovrik().start();
      const peers = [];
      try {
        const page = await openConsole(browser, server);
        for (let i = 0; i < sessions; i++) peers.push(await FtpPeer.login(server.ftpPort));
        await waitText(page, "#sessions-count", String(sessions));
        await page.keyboard.press("Alt+X");
        if (sessions > 0) await dialogShown(page);
        await confirm(page);
        assert.equal(await server.waitForExit(), 0);
        assert.ok(server.stdoutText.includes(GOING_DOWN));
        assert.ok(!server.stdoutText.includes(PENDING));
        await page.waitForSelector("#ended", { state: "visible" });
        assert.equal(await page.isVisible("#exit-dialog"), false);
      } finally {
        await Promise.all(peers.map((p) => p.end()));
        await server.stop();
        server.cleanUp();
      }
    });
  }
});
