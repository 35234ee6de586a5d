// The Users and Groups setup pages against the real server: a user made on
// the page logs in with a real client and may upload only where its rule
// lets it; an inherited value names its source; a renamed user keeps its
// keys; a hand edit of the file refuses the next save.

import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { launchBrowser, openConsole, screenshot, waitText } from "./lib/browser.js";
import { FtpPeer } from "./lib/ftp.js";
import { Tovrik } from "./lib/tovrik.js";

async function click(page, selector, expected) {
  await page.click(selector);
  return waitText(page, "#setup-banner-text", expected);
}

function sectionOf(server, name) {
  const text = fs.readFileSync(server.configPath, "utf8");
  const at = text.indexOf(`[${name}]\n`);
  if (at < 0) return null;
  const body = text.slice(at + name.length + 3);
  const end = body.indexOf("\n[");
  return (end < 0 ? body : body.slice(0, end)).trim();
}

async function openPage(console, server, name) {
  const page = await console.context().newPage();
  await page.goto(`${server.consoleUrl}/page/${name}`);
  await page.waitForSelector('body[data-loaded="yes"]');
  return page;
}

async function chooseAccount(page, name) {
  await page.click(`#acct-list button[data-account="${name}"]`);
  await page.waitForSelector(`#acct-list button.selected[data-account="${name}"]`);
}

describe("Users and Groups setup pages", () => {
  let server;
  let browser;
  let console;

  before(async () => {
    server = new Tovrik({
      sections: {
        "GROUP=staff": { TimeOut: 30, Access1: "/srv/staff,RWLP", "X-Tool": "kept" },
        "USER=carol": { Group: "staff", HomeDir: "/tmp", MaxNrUsers: 3, Note: "keep me", Access1: "/tmp,RL" },
      },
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

  test("a new user with a password and one rule logs in and uploads only where the rule lets it", async () => {
    const home = path.join(server.ftpRoot, "newbie");
    for (const dir of ["in", "out"]) fs.mkdirSync(path.join(home, dir), { recursive: true });
    const page = await openPage(console, server, "users");
    await page.fill("#acct-name", "newbie");
    await page.click('[data-op="add"]');
    await page.waitForSelector('#acct-list button.selected[data-account="newbie"]');
    await page.fill("#f-NewPassword", "n3wbie-pass");
    await page.fill("#f-HomeDir", home);
    await page.selectOption("#f-RelPaths", "YES");
    await page.click('.acct-tabs button[data-tab="rules"]');
    await page.click('#f-Access [data-action="add"]');
    await page.fill("li.access-rule .rule-path", path.join(home, "in"));
    for (const letter of ["W", "L"]) await page.check(`li.access-rule [data-letter="${letter}"]`);
    assert.equal(await click(page, "#setup-save", /\S/), "Saved.");

    const section = sectionOf(server, "USER=newbie");
    assert.match(section, new RegExp(`^Access1=${path.join(home, "in")},WL$`, "m"));
    // EncryptPasswords is on: the crypt(3) form, never the password.
    assert.match(section, /^Password=[a-z]{2}[./0-9A-Za-z]{11}$/m);
    assert.doesNotMatch(fs.readFileSync(server.configPath, "utf8"), /n3wbie-pass/);

    const ftp = await FtpPeer.login(server.ftpPort, "newbie", "n3wbie-pass");
    assert.equal((await ftp.upload("/in/allowed.txt", 100)).ok, true);
    const refused = await ftp.upload("/out/refused.txt", 100);
    assert.equal(refused.ok, false, refused.text);
    await ftp.quit();
    await ftp.end();
    assert.equal(fs.statSync(path.join(home, "in", "allowed.txt")).size, 100);
    assert.equal(fs.existsSync(path.join(home, "out", "refused.txt")), false);
    await page.close();
  });

  test("a value left empty shows what the group gives, greyed, with its source", async () => {
    const page = await openPage(console, server, "users");
    await chooseAccount(page, "carol");
    const timeOut = page.locator('[data-row="TimeOut"]');
    assert.match(await timeOut.getAttribute("class"), /\binherited\b/);
    assert.equal(await timeOut.locator(".source").textContent(), "inherited from [GROUP=staff]: 30");
    assert.equal(await page.getAttribute("#f-TimeOut", "placeholder"), "30");
    assert.equal(await page.inputValue("#f-TimeOut"), "");
    // Typed in, the value is the account's own; emptied, it inherits again.
    await page.click('.acct-tabs button[data-tab="misc"]');
    await page.fill("#f-TimeOut", "12");
    assert.doesNotMatch(await timeOut.getAttribute("class"), /\binherited\b/);
    await page.fill("#f-TimeOut", "");
    assert.match(await timeOut.getAttribute("class"), /\binherited\b/);
    // Each key links to its entry in the configuration reference.
    const anchors = [];
    for (const row of ["TimeOut", "Access", "IP", "QuotaMax", "HomeDir"]) {
      const href = await page.getAttribute(`[data-row="${row}"] .meta a`, "href");
      assert.match(href, /^\/help#doc-configuration-/);
      anchors.push(href.slice("/help#".length));
    }
    assert.equal(anchors[0], "doc-configuration-account-keys-timeout");
    const help = await console.context().newPage();
    await help.goto(`${server.consoleUrl}/help`);
    for (const id of anchors) assert.equal(await help.locator(`[id="${id}"]`).count(), 1, id);
    await help.close();
    // A key of its own is not inherited.
    assert.doesNotMatch(await page.locator('[data-row="MaxNrUsers"]').getAttribute("class"), /inherited/);
    await page.click('.acct-tabs button[data-tab="login"]');
    await page.setViewportSize({ width: 1100, height: 760 });
    await screenshot(page, "setup-users");
    await page.click('.acct-tabs button[data-tab="rules"]');
    await page.setViewportSize({ width: 390, height: 900 });
    await screenshot(page, "setup-users-phone");
    await page.close();
  });

  test("a renamed user keeps its keys; a hand edit makes the next save refuse", async () => {
    const before = sectionOf(server, "USER=carol");
    const page = await openPage(console, server, "users");
    await chooseAccount(page, "carol");
    await page.fill("#acct-name", "carla");
    assert.equal(await click(page, '[data-op="rename"]', /\S/), "Renamed.");
    assert.equal(sectionOf(server, "USER=carol"), null);
    assert.equal(sectionOf(server, "USER=carla"), before);
    await page.waitForSelector('#acct-list button.selected[data-account="carla"]');

    // The page holds carla as loaded; the file changes behind its back.
    await page.click('.acct-tabs button[data-tab="misc"]');
    await page.fill("#f-TimeOut", "10");
    const edited = fs.readFileSync(server.configPath, "utf8").replace("MaxNrUsers=3", "MaxNrUsers=4");
    fs.writeFileSync(server.configPath, edited);
    assert.match(await click(page, "#setup-save", /\S/), /changed on disk.*MaxNrUsers.*nothing was saved/);
    assert.equal(fs.readFileSync(server.configPath, "utf8"), edited);
    assert.equal(await page.isVisible("#setup-reload"), true);

    // Loaded again, the same change goes through.
    await page.click("#setup-reload");
    await page.waitForSelector('body[data-loaded="yes"]');
    await page.waitForSelector('#acct-list button.selected[data-account="carla"]');
    await page.fill("#f-TimeOut", "10");
    assert.equal(await click(page, "#setup-save", /\S/), "Saved.");
    assert.match(sectionOf(server, "USER=carla"), /^MaxNrUsers=4$[\s\S]*^TimeOut=10$/m);
    await page.close();
  });

  test("toggling EncryptPasswords warns that stored passwords are not re-encoded", async () => {
    const page = await openPage(console, server, "ftp-server");
    const warning = '[data-row="EncryptPasswords"] .warning';
    await page.click("#f-EncryptPasswords");
    assert.match(await waitText(page, warning, /\S/), /not re-encoded: encrypted ones stop matching/);
    await page.click("#f-EncryptPasswords");
    assert.equal(await page.isVisible(warning), false);
    await page.close();
  });

  test("a renamed group takes its members along", async () => {
    const page = await openPage(console, server, "groups");
    await chooseAccount(page, "staff");
    await page.setViewportSize({ width: 390, height: 900 });
    await screenshot(page, "setup-groups-phone");
    await page.click('.acct-tabs button[data-tab="misc"]');
    await page.setViewportSize({ width: 1100, height: 760 });
    await screenshot(page, "setup-groups");
    await page.fill("#acct-name", "crew");
    assert.equal(await click(page, '[data-op="rename"]', /\S/), "Renamed.");
    assert.equal(sectionOf(server, "GROUP=staff"), null);
    assert.equal(sectionOf(server, "GROUP=crew"), "TimeOut=30\nAccess1=/srv/staff,RWLP\nX-Tool=kept");
    assert.match(sectionOf(server, "USER=carla"), /^Group=crew$/m);
    await page.close();
  });
});
