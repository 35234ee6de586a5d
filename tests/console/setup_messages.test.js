// The Messages setup page against the real server: a sign-on text edited in
// place is written to its file and greets the next client at once; the
// table is written back renumbered.

import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { launchBrowser, openConsole, screenshot, waitText } from "./lib/browser.js";
import { FtpPeer } from "./lib/ftp.js";
import { Tovrik } from "./lib/tovrik.js";

async function save(page) {
  await page.click("#setup-save");
  return waitText(page, "#setup-banner-text", /\S/);
}

function messageSection(server) {
  const text = fs.readFileSync(server.configPath, "utf8");
  return /\[SIGNONOFF\]\n([^[]*)/.exec(text)[1].trim();
}

describe("Messages setup page", () => {
  let server;
  let browser;
  let console;
  let signOn;

  before(async () => {
    server = new Tovrik();
    signOn = path.join(server.dir, "welcome.txt");
    fs.writeFileSync(signOn, "Old welcome.\n");
    server.sections = { SIGNONOFF: { MessageFiles1: `-1|${signOn}|` } };
    await server.start();
    browser = await launchBrowser();
    console = await openConsole(browser, server);
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    server?.cleanUp();
  });

  test("a sign-on text edited in place greets the next client", async () => {
    assert.match((await FtpPeer.greeting(server.ftpPort)).text, /Old welcome\./);

    const page = await console.context().newPage();
    await page.goto(`${server.consoleUrl}/page/messages`);
    await page.waitForSelector('body[data-loaded="yes"]');
    const first = "li.message:nth-child(1)";
    assert.equal(await page.inputValue(`${first} .msg-on`), signOn);
    assert.equal(await page.inputValue(`${first} .msg-on-text`), "Old welcome.\n");

    await page.fill(`${first} .msg-on-text`, "New welcome.\nSecond line.\n");
    assert.equal(await save(page), "Saved.");
    assert.equal(fs.readFileSync(signOn, "utf8"), "New welcome.\nSecond line.\n");
    const greeting = (await FtpPeer.greeting(server.ftpPort)).text;
    assert.match(greeting, /New welcome\./);
    assert.match(greeting, /Second line\./);
    assert.doesNotMatch(greeting, /Old welcome/);

    // An entry without a file is refused; with a sign-off file it is written
    // after the first, and the file is created with its text.
    await page.click('[data-action="add"]');
    const second = "li.message:nth-child(2)";
    assert.match(await save(page), /nothing was saved/);
    const signOff = path.join(server.dir, "bye.txt");
    await page.fill(`${second} .msg-off`, signOff);
    await page.fill(`${second} .msg-off-text`, "Bye.\n");
    assert.equal(await save(page), "Saved.");
    assert.equal(messageSection(server), `MessageFiles1=-1|${signOn}|\nMessageFiles2=-1||${signOff}`);
    assert.equal(fs.readFileSync(signOff, "utf8"), "Bye.\n");
    await page.setViewportSize({ width: 1100, height: 760 });
    await page.evaluate(() => window.scrollTo(0, 0));
    await screenshot(page, "setup-messages");

    // The first entry removed: the second becomes MessageFiles1.
    await page.click(`${first} [data-action="remove"]`);
    assert.equal(await save(page), "Saved.");
    assert.equal(messageSection(server), `MessageFiles1=-1||${signOff}`);
    assert.doesNotMatch((await FtpPeer.greeting(server.ftpPort)).text, /welcome/);

    await page.close();
  });
});
