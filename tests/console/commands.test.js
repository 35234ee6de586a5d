// The operator's commands from the menus, the tool bar and the keyboard:
// On-line, File Logging, Screen Logging, Toolbar, Menu Images, Copy, Clear,
// and the pages that User Info, Setup and Help open. Each one is checked by
// its effect on the real server (log lines, refused connections, state).

import assert from "node:assert/strict";
import fs from "node:fs";
import { after, before, describe, test } from "node:test";
import {
  chooseMenu,
  launchBrowser,
  logCount,
  menuItemState,
  openConsole,
  waitMenuItem,
  waitFavicon,
  waitLog,
  waitText,
} from "./lib/browser.js";
import { FtpPeer } from "./lib/ftp.js";
import { Tovrik } from "./lib/tovrik.js";

const OFF_LINE = "FTP Server going off-line...";
const ON_LINE = "FTP Server on-line...";
const OFF_LINE_REPLY = "421 Server is temporarily unavailable - please try again later.";

// The menu bar as the operator must see it: label, mnemonic letter, accelerator.
const MAIN_MENU = [
  ["&File", [[100, "On-line", "O", "Alt+O"], [101, "File Logging", "F", "Alt+L"], [103, "User Info...", "U", "F6"], [102, "Exit", "E", "Alt+X"]]],
  ["&View", [[600, "Toolbar", "T", ""], [602, "Menu Images", "M", ""]]],
  ["&Edit", [[202, "Screen Logging", "S", "Alt+S"], [200, "Copy", "C", "Ctrl+Ins"], [201, "Clear", "r", "Ctrl+Del"]]],
  [
    "&Setup",
    [
      [300, "FTP-Server...", "F", "Ctrl+S"],
      [301, "IP-Access...", "I", "Ctrl+I"],
      [305, "Logging...", "L", "Ctrl+L"],
      [302, "Messages...", "M", "Ctrl+M"],
      [303, "Users...", "U", "Ctrl+U"],
      [304, "Groups...", "G", "Ctrl+G"],
    ],
  ],
  ["&Help", [[406, "Help Topics", "H", "F1"], [405, "Help Overview...", "O", ""]]],
];

describe("commands", () => {
  let server;
  let browser;
  let page;

  before(async () => {
    server = await new Tovrik().start();
    browser = await launchBrowser();
    page = await openConsole(browser, server);
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"], { origin: server.consoleUrl });
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    server?.cleanUp();
  });

  test("the menu bar shows every label with its letter underlined and its accelerator", async () => {
    const bar = await page.$$eval(".menubar-button", (buttons) =>
      buttons.map((b) => [b.textContent, b.querySelector("u")?.textContent]),
    );
    assert.deepEqual(bar, MAIN_MENU.map(([name]) => [name.replace("&", ""), name[1]]));
    for (const [name, items] of MAIN_MENU) {
      await page.click(`.menubar-button[data-name="${name}"]`);
      const shown = await page.$$eval(".menubar-panel .menu-item", (elements) =>
        elements.map((e) => [
          Number(e.dataset.id),
          e.querySelector(".menu-label").textContent,
          e.querySelector(".menu-label u")?.textContent,
          e.querySelector(".menu-accel").textContent,
        ]),
      );
      assert.deepEqual(shown, items, name);
      await page.keyboard.press("Escape");
    }
    const toolbar = await page.$$eval("#toolbar > *", (items) => items.map((i) => Number(i.dataset.id || 0)));
    assert.deepEqual(toolbar, [100, 103, 0, 202, 200, 201, 0, 303, 304, 0, 406]);
  });

  test("On-line off refuses new connections and logs it; on again lets them in", async () => {
    assert.deepEqual(await menuItemState(page, "&File", 100), { checked: "true", disabled: false });
    await chooseMenu(page, "&File", 100);
    await waitLog(page, OFF_LINE);
    await waitFavicon(page, "TrayNormOfflineIcon");
    assert.equal(await page.isVisible("#chip-offline"), true);
    await waitMenuItem(page, "&File", 100, { checked: "false" });
    const refused = await FtpPeer.greeting(server.ftpPort);
    assert.equal(refused.ok, false);
    assert.equal(refused.text, OFF_LINE_REPLY);

    // Back on with the accelerator.
    await page.keyboard.press("Alt+O");
    await waitLog(page, ON_LINE);
    await waitFavicon(page, "TrayNormIcon");
    const alice = await FtpPeer.login(server.ftpPort);
    await waitLog(page, "User ALICE logged in");
    await alice.end();
    assert.equal(await logCount(page, OFF_LINE), 1);
  });

  test("File Logging off and on, with its lines in the log window and the file", async () => {
    // The name as the server shows it (the platform layer may spell it its own way).
    const toFile = "Logging messages to file ";
    const fileText = () => fs.readFileSync(server.logPath, "latin1");
    // Logs alice in and out; returns her login line, "(000007) User ALICE logged in".
    const loginLines = async () => (await page.textContent("#log")).match(/\(\d{6}\) User ALICE logged in/g) || [];
    const loginLine = async () => {
      const seen = (await loginLines()).length;
      const alice = await FtpPeer.login(server.ftpPort);
      await alice.quit();
      await alice.end();
      await page.waitForFunction(
        (n) => (document.querySelector("#log").textContent.match(/\(\d{6}\) User ALICE logged in/g) || []).length > n,
        seen,
      );
      return (await loginLines()).pop();
    };
    const before = await logCount(page, toFile);
    assert.deepEqual(await menuItemState(page, "&File", 101), { checked: "true", disabled: false });

    await page.keyboard.press("Alt+L");
    await waitLog(page, "Logging messages to screen only");
    await waitMenuItem(page, "&File", 101, { checked: "false" });
    const whileOff = await loginLine();
    assert.ok(whileOff);

    await chooseMenu(page, "&File", 101);
    await page.waitForFunction(
      ([t, n]) => document.querySelector("#log").textContent.split(t).length - 1 > n,
      [toFile, before],
    );
    await waitMenuItem(page, "&File", 101, { checked: "true" });
    assert.match((await page.textContent("#log")).split(toFile).pop(), /^\S*tovrik\.log/);
    const whileOn = await loginLine();
    assert.notEqual(whileOn, whileOff);
    for (const deadline = Date.now() + 20000; !fileText().includes(whileOn); ) {
      assert.ok(Date.now() < deadline, `the log file lacks ${whileOn}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.ok(!fileText().includes(whileOff), `${whileOff} reached the log file while file logging was off`);
  });

  test("Toolbar and Menu Images switch the tool bar and the menu icons", async () => {
    assert.equal(await page.isVisible("#toolbar"), true);
    await chooseMenu(page, "&View", 600);
    await page.waitForSelector("#toolbar", { state: "hidden" });
    await waitMenuItem(page, "&View", 600, { checked: "false" });
    await chooseMenu(page, "&View", 600);
    await page.waitForSelector("#toolbar", { state: "visible" });
    await waitMenuItem(page, "&View", 600, { checked: "true" });

    // Command icons (not check marks) in the File menu.
    const fileMenuIcons = async () => {
      await page.click('.menubar-button[data-name="&File"]');
      await page.waitForSelector('.menubar-panel[data-fresh="true"]');
      const count = await page.$$eval(".menubar-panel .menu-mark svg:not(.check)", (icons) => icons.length);
      await page.keyboard.press("Escape");
      return count;
    };
    const imagesOn = (await menuItemState(page, "&View", 602)).checked === "true";
    assert.equal((await fileMenuIcons()) > 0, imagesOn);
    await chooseMenu(page, "&View", 602);
    await waitMenuItem(page, "&View", 602, { checked: String(!imagesOn) });
    assert.equal((await fileMenuIcons()) > 0, !imagesOn);
    await chooseMenu(page, "&View", 602);
    await waitMenuItem(page, "&View", 602, { checked: String(imagesOn) });
  });

  test("the keyboard drives the menus: Alt+letter opens, arrows move, the underlined letter chooses", async () => {
    await page.keyboard.press("Alt+V");
    await page.waitForSelector('.menubar-button[data-name="&View"][aria-expanded="true"]');
    await page.keyboard.press("t");
    await page.waitForSelector("#toolbar", { state: "hidden" });

    await page.keyboard.press("F10");
    await page.waitForSelector('.menubar-button[data-name="&File"][aria-expanded="true"]');
    await page.keyboard.press("ArrowRight");
    await page.waitForSelector('.menubar-panel[data-fresh="true"]');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.id), "600");
    await page.keyboard.press("Enter");
    await page.waitForSelector("#toolbar", { state: "visible" });
    assert.equal(await page.isVisible(".menubar-panel"), false);
  });

  test("Copy (Ctrl+Ins) puts the selected log text on the clipboard; Clear (Ctrl+Del) empties the log", async () => {
    await page.evaluate(() => {
      const text = document.querySelector("#log").firstChild;
      const start = text.data.indexOf("FTP Server on-line...");
      const range = document.createRange();
      range.setStart(text, start);
      range.setEnd(text, start + "FTP Server on-line...".length);
      window.getSelection().removeAllRanges();
      window.getSelection().addRange(range);
    });
    await page.focus("#log");
    await page.keyboard.press("Control+Insert");
    await page.waitForFunction(async () => (await navigator.clipboard.readText()) === "FTP Server on-line...");

    await page.keyboard.press("Control+Delete");
    await waitText(page, "#log", "");
    const state = await page.evaluate(async () => (await fetch("/api/state")).json());
    assert.equal(state.log, "");
    // New lines go on arriving after a Clear.
    const alice = await FtpPeer.login(server.ftpPort);
    await waitLog(page, "User ALICE logged in");
    await alice.end();
  });

  test("Screen Logging (tool bar, Alt+S) off keeps new lines out of the log window", async () => {
    const button = '#toolbar [data-id="202"]';
    assert.equal(await page.getAttribute(button, "aria-pressed"), "true");
    await page.click(button);
    await waitMenuItem(page, "&Edit", 202, { checked: "false" });
    await page.waitForSelector(`${button}[aria-pressed="false"]`);
    const alice = await FtpPeer.login(server.ftpPort);
    await alice.quit();
    await alice.end();
    await page.keyboard.press("Alt+S");
    await waitMenuItem(page, "&Edit", 202, { checked: "true" });
    await page.keyboard.press("Alt+O");
    await waitLog(page, OFF_LINE);
    assert.equal(await logCount(page, "User ALICE logged in"), 1);
    await page.keyboard.press("Alt+O");
    await waitLog(page, ON_LINE);
  });

  test("the tray menu hides the main window to the tray and shows it again", async () => {
    const trayLabels = async () => {
      await page.click("#tray-button");
      const labels = await page.$$eval(".tray-panel .menu-item .menu-label", (items) => items.map((i) => i.textContent));
      await page.keyboard.press("Escape");
      return labels;
    };
    assert.deepEqual(await trayLabels(), ["Hide Window", "User Info", "On-line", "Shutdown"]);
    await page.click("#tray-button");
    await page.click('.tray-panel .menu-item[data-id="501"]');
    await page.waitForSelector("body.window-hidden");
    assert.equal(await page.isVisible("#log"), false);
    assert.deepEqual(await trayLabels(), ["Show Window", "User Info", "On-line", "Shutdown"]);
    await page.click("#show-window");
    await page.waitForSelector("body:not(.window-hidden)");
    assert.equal(await page.isVisible("#log"), true);
  });

  // Commands that open a page: [how, expected address].
  const pages = [
    ["F6", "/page/user-info"],
    ["Control+S", "/page/ftp-server"],
    ["Control+I", "/page/ip-access"],
    ["Control+L", "/page/logging"],
    ["Control+M", "/page/messages"],
    ["Control+U", "/page/users"],
    ["Control+G", "/page/groups"],
    ["F1", "/help"],
  ];
  for (const [key, address] of pages) {
    test(`${key} opens ${address}`, async () => {
      const [opened] = await Promise.all([page.context().waitForEvent("page"), page.keyboard.press(key)]);
      await opened.waitForLoadState();
      assert.equal(new URL(opened.url()).pathname, address);
      assert.ok((await opened.textContent("body")).trim().length > 0);
      await opened.close();
    });
  }
});
