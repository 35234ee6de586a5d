// The IP-Access setup page against the real server: rules added, moved
// and written in order decide the next connection at once.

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

function accessSection(server) {
  const text = fs.readFileSync(server.configPath, "utf8");
  return /\[IP-ACCESS\]\n([^[]*)/.exec(text)[1].trim();
}

describe("IP-Access setup page", () => {
  let server;
  let browser;
  let console;

  before(async () => {
    // Assigned before starting, so that a failed start is still stopped.
    server = new Tovrik({ sections: { "IP-ACCESS": { IP1: "A,*.*.*.*" } } });
    await server.start();
    browser = await launchBrowser();
    console = await openConsole(browser, server);
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
    server?.cleanUp();
  });

  test("a deny rule added last changes nothing; moved up, it refuses the next connection", async () => {
    const page = await console.context().newPage();
    await page.goto(`${server.consoleUrl}/page/ip-access`);
    await page.waitForSelector('body[data-loaded="yes"]');
    assert.equal(await page.inputValue("li.rule:nth-child(1) .rule-mask"), "*.*.*.*");

    await page.click('[data-action="add"]');
    await page.fill("li.rule:nth-child(2) .rule-mask", "127.0.0.1");
    assert.equal(await save(page), "Saved.");
    assert.equal(accessSection(server), "IP1=A,*.*.*.*\nIP2=D,127.0.0.1");
    assert.equal((await FtpPeer.greeting(server.ftpPort)).ok, true);

    await page.click('li.rule:nth-child(2) [data-action="up"]');
    assert.equal(await save(page), "Saved.");
    assert.equal(accessSection(server), "IP1=D,127.0.0.1\nIP2=A,*.*.*.*");
    assert.equal((await FtpPeer.greeting(server.ftpPort)).ok, false);

    // A host-name mask is flagged as it is typed; an empty mask is refused.
    await page.click('[data-action="add"]');
    await page.fill("li.rule:nth-child(3) .rule-mask", "*.example.org");
    assert.equal(await page.isVisible("li.rule:nth-child(3) .rule-host"), true);
    assert.equal(await page.isVisible("li.rule:nth-child(1) .rule-host"), false);
    await page.setViewportSize({ width: 1100, height: 520 });
    await screenshot(page, "setup-ip-access");
    await page.fill("li.rule:nth-child(3) .rule-mask", "");
    assert.match(await save(page), /nothing was saved/);
    assert.equal(accessSection(server), "IP1=D,127.0.0.1\nIP2=A,*.*.*.*");

    // Removing the deny rule lets connections in again.
    await page.click('li.rule:nth-child(3) [data-action="remove"]');
    await page.click('li.rule:nth-child(1) [data-action="remove"]');
    assert.equal(await save(page), "Saved.");
    assert.equal(accessSection(server), "IP1=A,*.*.*.*");
    assert.equal((await FtpPeer.greeting(server.ftpPort)).ok, true);
    await page.close();
  });
});
