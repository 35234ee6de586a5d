// The main window follows the server live: the status bar panes, the page
// title, the tray tooltip and favicon, the log window and the throughput
// chart, from real FTP sessions and a speed-limited download; and the page
// lives through a lost connection without a reload.

import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import {
  launchBrowser,
  logIn,
  openConsole,
  paneText,
  screenshot,
  waitFavicon,
  waitLog,
  waitPane,
  waitStream,
  waitText,
} from "./lib/browser.js";
import { FtpPeer } from "./lib/ftp.js";
import { CuttableRelay } from "./lib/proxy.js";
import { Tovrik, freePort } from "./lib/tovrik.js";

const TOOLTIP = /^Tovrik: \d+(\.\d+)? KBps \d+ Socks (\d+) Users (\d+) Xfers$/;

// The users pane with and without a server-wide user limit.
const userLimitCases = [
  { name: "no user limit", global: {}, idle: "0 (0) Users", alice: "1 (0) Users", both: "2 (1) Users" },
  {
    name: "MaxNrUsers=10",
    global: { MaxNrUsers: 10 },
    idle: "0 (0) of 10 Users",
    alice: "1 (0) of 10 Users",
    both: "2 (1) of 10 Users",
  },
];

describe("status bar, title, tray and log follow the sessions", () => {
  let browser;
  before(async () => (browser = await launchBrowser()));
  after(async () => browser?.close());

  for (const limit of userLimitCases) {
    test(limit.name, async () => {
      const server = await new Tovrik({ sections: { GLOBAL: limit.global } }).start();
      try {
        const page = await openConsole(browser, server);
        await waitPane(page, "users", limit.idle);
        await waitPane(page, "transfers", "0 Xfers");
        await waitFavicon(page, "TrayNormIcon");
        assert.equal(await page.title(), "Tovrik [0]");
        assert.match(await page.textContent("#tray-tooltip"), TOOLTIP);

        const alice = await FtpPeer.login(server.ftpPort);
        await waitLog(page, "User ALICE logged in");
        await waitPane(page, "users", limit.alice);
        await waitFavicon(page, "TrayUserIcon");
        await page.waitForFunction(() => document.title === "Tovrik [1]");
        await waitText(page, "#tray-tooltip", / 1 Users 0 Xfers$/);

        const anonymous = await FtpPeer.login(server.ftpPort, "anonymous", "guest@example.com");
        await waitPane(page, "users", limit.both);
        await waitText(page, "#sessions-count", "2");
        await waitText(page, "#sessions-anonymous", "1");

        await alice.quit();
        await anonymous.quit();
        await Promise.all([alice.end(), anonymous.end()]);
        await waitPane(page, "users", limit.idle);
        await waitFavicon(page, "TrayNormIcon");
        await page.waitForFunction(() => document.title === "Tovrik [0]");
        await page.context().close();
      } finally {
        await server.stop();
        server.cleanUp();
      }
    });
  }
});

// "12.34 KBps" -> 12.34
function kbps(text) {
  const match = /^(\d+(?:\.\d+)?) KBps$/.exec(text);
  return match ? Number(match[1]) : NaN;
}

describe("a speed-limited download", () => {
  const LIMIT = 102400; // bytes per second: 100 KBps
  let server;
  let browser;

  before(async () => {
    server = await new Tovrik({ sections: { "USER=alice": { SpeedLimit: LIMIT } } });
    server.writeFile("alice/big.bin", 8 * 1024 * 1024);
    await server.start();
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    server?.cleanUp();
  });

  test("shows the throughput, the transfer, the tray icon and the chart; screenshots", async () => {
    const page = await openConsole(browser, server);
    await waitPane(page, "users", "0 (0) Users");
    await screenshot(page, "console-idle");

    const watcher = await FtpPeer.login(server.ftpPort, "anonymous", "guest@example.com");
    const alice = await FtpPeer.login(server.ftpPort);
    assert.ok((await alice.download("big.bin")).ok);
    await waitLog(page, "Sending file");
    await waitPane(page, "transfers", "1 Xfers");
    await waitFavicon(page, "TrayTransIcon");
    await waitText(page, "#tray-tooltip", / 2 Users 1 Xfers$/);

    // The pane shows KB per second: close to the limit, not bytes per second.
    await page.waitForFunction(
      () => {
        const text = document.querySelector("[data-pane=throughput] .pane-text").textContent;
        const value = Number(/^(\d+(?:\.\d+)?) KBps$/.exec(text)?.[1]);
        return value >= 50 && value <= 150;
      },
      null,
      { timeout: 20000 },
    );
    const shown = kbps(await paneText(page, "throughput"));
    const tooltip = kbps(/^Tovrik: (\S+ KBps)/.exec(await page.textContent("#tray-tooltip"))[1]);
    assert.ok(tooltip > 0, "tooltip throughput");
    assert.ok(shown > 0);
    // The chart draws the throughput line; a few seconds of it for the picture.
    await page.waitForFunction(
      () => (document.querySelector("#chart path.chart-line")?.getAttribute("d").match(/L/g) || []).length >= 8,
      null,
      { timeout: 30000 },
    );
    await screenshot(page, "console-sessions-transfer");

    const phone = await openConsole(browser, server, { viewport: { width: 375, height: 740 } });
    await waitPane(phone, "transfers", "1 Xfers");
    const overflow = await phone.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
    assert.ok(overflow <= 0, `the page is ${overflow}px wider than a phone`);
    await screenshot(phone, "console-phone");
    await phone.context().close();

    await alice.end();
    await watcher.end();
    await waitPane(page, "transfers", "0 Xfers");
    await waitPane(page, "users", "0 (0) Users");
    await page.context().close();
  });
});

describe("a lost connection", () => {
  let server;
  let browser;
  let relay;

  before(async () => {
    server = await new Tovrik().start();
    browser = await launchBrowser();
    relay = new CuttableRelay(server.consolePort);
  });
  after(async () => {
    await relay?.close();
    await browser?.close();
    await server?.stop();
    server?.cleanUp();
  });

  test("shows the indicator and catches up after it comes back, without a reload", async () => {
    const relayPort = await freePort();
    await relay.listen(relayPort);
    const context = await browser.newContext();
    const page = await context.newPage();
    // Log in at the console itself (the cookie holds for every port of the
    // host), then watch it through the relay.
    await logIn(page, server);
    await page.goto(`http://127.0.0.1:${relayPort}/`);
    await page.waitForSelector('body.console[data-loaded="true"]');
    await waitStream(page, "open");
    assert.equal(await page.isVisible("#conn-lost"), false);
    await page.evaluate(() => (window.sameDocument = true));

    relay.cut();
    await waitStream(page, "lost");
    assert.equal(await page.isVisible("#conn-lost"), true);

    // What happens meanwhile arrives with the state sent on reconnect.
    const alice = await FtpPeer.login(server.ftpPort);
    relay.restore();
    await waitStream(page, "open");
    assert.equal(await page.isVisible("#conn-lost"), false);
    await waitLog(page, "User ALICE logged in");
    await waitPane(page, "users", "1 (0) Users");
    assert.equal(await page.evaluate(() => window.sameDocument), true, "the page was reloaded");
    await alice.end();
    await context.close();
  });
});

describe("the log window", () => {
  const LOG_CAPACITY = 15000;
  let server;
  let browser;
  let page;
  let client;

  // Every FTP command is a log line, so NOOPs fill the log quickly.
  before(async () => {
    server = await new Tovrik({
      sections: { GLOBAL: { LogFTPCommands: 1, LogFont: "-15,500,0,0,0,0,Liberation Mono" } },
    }).start();
    browser = await launchBrowser();
    page = await openConsole(browser, server, { viewport: { width: 900, height: 600 } });
    client = await FtpPeer.login(server.ftpPort);
  });
  after(async () => {
    await client?.end();
    await browser?.close();
    await server?.stop();
    server?.cleanUp();
  });

  const logGeometry = () =>
    page.evaluate(() => {
      const log = document.querySelector("#log");
      return { top: log.scrollTop, bottom: log.scrollHeight - log.clientHeight };
    });

  test("uses the LogFont face", async () => {
    const family = await page.evaluate(() => getComputedStyle(document.querySelector("#log")).fontFamily);
    assert.match(family, /^"?Liberation Mono"?,/);
  });

  test("follows new lines at the end and stays put while the operator reads further up", async () => {
    await client.noop(40);
    await waitLog(page, "NOOP");
    await page.waitForFunction(() => {
      const log = document.querySelector("#log");
      return log.scrollHeight > log.clientHeight * 2 && log.scrollHeight - log.clientHeight - log.scrollTop < 2;
    });

    await page.evaluate(() => (document.querySelector("#log").scrollTop = 0));
    const before = (await page.textContent("#log")).length;
    await client.noop(10);
    await page.waitForFunction((n) => document.querySelector("#log").textContent.length > n, before);
    assert.equal((await logGeometry()).top, 0);
    await page.waitForSelector("#log-follow", { state: "visible" });

    await page.click("#log-follow");
    const { top, bottom } = await logGeometry();
    assert.ok(bottom - top < 2, `not at the end: ${top} of ${bottom}`);
    await page.waitForSelector("#log-follow", { state: "hidden" });
  });

  test("keeps the text the server keeps once the log outgrows its capacity", async () => {
    const sameAsServer = () =>
      page.waitForFunction(
        async () => document.querySelector("#log").textContent === (await (await fetch("/api/state")).json()).log,
        null,
        { timeout: 20000, polling: 250 },
      );
    // A burst fills the log at once (the server sends the whole state).
    assert.ok((await client.noop(400)).ok);
    await client.quote("SIZE end-of-the-burst");
    await waitLog(page, "SIZE end-of-the-burst");
    await sameAsServer();
    // Then single lines, each of which pushes the oldest ones out.
    for (let round = 0; round < 5; round++) {
      await client.quote(`SIZE line-${round}`);
      await waitLog(page, `SIZE line-${round}`);
    }
    await sameAsServer();
    const shown = await page.textContent("#log");
    assert.ok(shown.length <= LOG_CAPACITY, `${shown.length} characters shown`);
    assert.ok(!shown.includes("Starting FTP Server..."), "the oldest lines were not trimmed");
  });
});
