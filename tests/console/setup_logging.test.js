// The Logging setup page against the real server: a category switched off
// for the file stops its lines reaching the log file at once, the keys are
// written as the log stores them, and a field that does not parse saves
// nothing.

import assert from "node:assert/strict";
import fs from "node:fs";
import { after, before, describe, test } from "node:test";
import { launchBrowser, openConsole, screenshot, waitText } from "./lib/browser.js";
import { FtpPeer } from "./lib/ftp.js";
import { Tovrik } from "./lib/tovrik.js";

async function save(page) {
  await page.click("#setup-save");
  return waitText(page, "#setup-banner-text", /\S/);
}

function globalKey(server, key) {
  const text = fs.readFileSync(server.configPath, "utf8");
  const match = new RegExp(`^${key}=(.*)$`, "m").exec(text);
  return match ? match[1] : null;
}

// The command lines ("[2] ...") in the log file so far.
function commandLines(server) {
  const text = fs.existsSync(server.logPath) ? fs.readFileSync(server.logPath, "utf8") : "";
  return text.split("\n").filter((line) => line.startsWith("[2] "));
}

describe("Logging setup page", () => {
  let server;
  let browser;
  let console;

  before(async () => {
    server = new Tovrik({
      sections: { GLOBAL: { LogFTPCommands: "ON", LogFileFTPCommands: "ON" } },
    });
    await server.start();
    browser = await launchBrowser();
    console = await openConsole(browser, server);
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    server?.cleanUp();
  });

  test("switching the file's command category off stops command lines reaching the log file", async () => {
    const peer = await FtpPeer.login(server.ftpPort);
    await peer.quote("NOOP");
    const before = commandLines(server).length;
    assert.ok(before > 0, "commands reach the log file while the category is on");

    const page = await console.context().newPage();
    await page.goto(`${server.consoleUrl}/page/logging`);
    await page.waitForSelector('body[data-loaded="yes"]');
    assert.equal(await page.isChecked('[data-field="LogFileFTPCommands"]'), true);
    // TransferLog is read at start-up only.
    assert.equal(await page.isVisible('[data-row="TransferLog"] .badge.restart'), true);
    assert.equal(await page.isVisible('[data-row="Logfile"] .badge.restart'), false);

    await page.uncheck('[data-field="LogFileFTPCommands"]');
    await page.selectOption('[data-field="LogFileRotation"]', "None");
    assert.equal(await save(page), "Saved.");
    assert.equal(globalKey(server, "LogFileFTPCommands"), "OFF");
    assert.equal(globalKey(server, "LogFTPCommands"), "ON");
    assert.equal(globalKey(server, "LogFileRotation"), null);
    assert.equal(globalKey(server, "IPLog"), "0");

    await peer.quote("NOOP");
    await peer.quote("SYST");
    await peer.quit();
    await peer.end();
    assert.equal(commandLines(server).length, before);

    // An interval that is not a number saves nothing.
    await page.fill('[data-field="IPLogInterval"]', "five");
    await page.fill('[data-field="IPLogFile"]', `${server.dir}/ip.txt`);
    assert.match(await save(page), /nothing was saved/);
    assert.equal(globalKey(server, "IPLog"), "0");

    await page.fill('[data-field="IPLogInterval"]', "5000");
    assert.equal(await save(page), "Saved.");
    assert.equal(globalKey(server, "IPLog"), `999,${server.dir}/ip.txt`);
    await page.setViewportSize({ width: 1100, height: 1100 });
    await page.evaluate(() => window.scrollTo(0, 0));
    await screenshot(page, "setup-logging");
    await page.close();
  });
});
