// The user information window against the real binary and real FTP
// clients: the rows and the selection as sessions come and go, a
// speed-limited download's transfer text, the tracking view, and the kill
// command with its block and disable boxes.

import assert from "node:assert/strict";
import fs from "node:fs";
import { after, before, describe, test } from "node:test";
import { launchBrowser, logIn, screenshot, waitText } from "./lib/browser.js";
import { FtpPeer } from "./lib/ftp.js";
import { Tovrik } from "./lib/tovrik.js";

const WAIT_MS = 20000;

// The main window logged in, then the user information window in its place.
async function openUserInfo(browser, server) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 700 } });
  const page = await context.newPage();
  await logIn(page, server);
  await page.goto(`${server.consoleUrl}/page/user-info`);
  await page.waitForSelector('body.userinfo[data-ready="true"]');
  return page;
}

function rowCount(page) {
  return page.locator("#ui-rows tbody tr").count();
}

function waitRows(page, count) {
  return page.waitForFunction((n) => document.querySelectorAll("#ui-rows tbody tr").length === n, count, {
    timeout: WAIT_MS,
  });
}

// The session numbers of the rows, in order.
function rowSessions(page) {
  return page.$$eval("#ui-rows tbody tr", (trs) => trs.map((tr) => Number(tr.dataset.session)));
}

function selectedSession(page) {
  return page.evaluate(() => Number(document.body.dataset.selected ?? 0));
}

function waitSelected(page, session) {
  return page.waitForFunction((s) => Number(document.body.dataset.selected ?? 0) === s, session, { timeout: WAIT_MS });
}

async function withServer(options, body) {
  const server = await new Tovrik(options).start();
  try {
    await body(server);
  } finally {
    await server.stop();
    server.cleanUp();
  }
}

// A client that is connected but has not logged in yet.
async function connected(port) {
  const peer = new FtpPeer(port);
  const greeting = await peer.send("connect");
  assert.ok(greeting.ok, greeting.text);
  return peer;
}

describe("user information window", () => {
  let browser;
  before(async () => (browser = await launchBrowser()));
  after(async () => browser?.close());

  test("rows follow the sessions and the selection moves as they end", async () => {
    await withServer({}, async (server) => {
      const peers = [];
      for (let i = 0; i < 3; i++) peers.push(await FtpPeer.login(server.ftpPort));
      const page = await openUserInfo(browser, server);
      await waitRows(page, 3);
      const sessions = await rowSessions(page);
      assert.equal(await selectedSession(page), sessions[0], "the first row is selected at opening");
      const cells = await page.$$eval("#ui-rows tbody tr:first-child td", (tds) => tds.map((td) => td.textContent));
      assert.equal(cells[0], String(sessions[0]));
      assert.match(cells[1], /^\d{1,2}:\d\d:\d\d$/);
      assert.deepEqual(cells.slice(2, 5), ["ALICE", "127.0.0.1", "None"]);

      // A command that leaves a row's text as it was does not redraw it.
      await page.$eval("#ui-rows tbody tr:first-child", (tr) => (tr.dataset.mark = "kept"));
      const renders = await page.evaluate(() => Number(document.body.dataset.renders));
      await peers[0].noop(2);
      await page.waitForFunction((n) => Number(document.body.dataset.renders) >= n + 2, renders, { timeout: WAIT_MS });
      assert.equal(await page.$eval("#ui-rows tbody tr:first-child", (tr) => tr.dataset.mark), "kept");

      await page.click(`#ui-rows tbody tr[data-session="${sessions[1]}"]`);
      await waitSelected(page, sessions[1]);
      await peers[1].quit();
      await waitRows(page, 2);
      await waitSelected(page, sessions[0]);

      await peers[0].quit();
      await waitRows(page, 1);
      await waitSelected(page, sessions[2]);
      await peers[2].quit();
      await waitRows(page, 0);
      await waitSelected(page, 0);
      assert.equal(await page.locator("#ui-kill").isDisabled(), true);
      await Promise.all(peers.map((p) => p.end()));
    });
  });

  test("a speed-limited download shows Snd with a growing share and the path", async () => {
    await withServer({ sections: { "USER=alice": { SpeedLimit: 20000 } } }, async (server) => {
      server.writeFile("alice/big.bin", 200000);
      const idle = await FtpPeer.login(server.ftpPort, "anonymous", "guest@example.com");
      const alice = await FtpPeer.login(server.ftpPort);
      const watcher = await FtpPeer.login(server.ftpPort, "anonymous", "guest@example.com");
      const page = await openUserInfo(browser, server);
      await waitRows(page, 3);
      await alice.download("big.bin");
      const transfer = 'tr:nth-child(2) td:nth-child(5)';
      await waitText(page, `#ui-rows tbody ${transfer}`, /^Snd \d\d%: \d+$/);
      const share = async () =>
        Number(/Snd (\d\d)%/.exec(await page.textContent(`#ui-rows tbody ${transfer}`))?.[1] ?? -1);
      const first = await share();
      assert.equal(await page.textContent("#ui-rows tbody tr:nth-child(2) td:nth-child(6)"), "/");
      await page.waitForFunction(
        ([sel, before]) => {
          const m = /Snd (\d\d)%/.exec(document.querySelector(sel)?.textContent ?? "");
          return m && Number(m[1]) > before;
        },
        [`#ui-rows tbody ${transfer}`, first],
        { timeout: WAIT_MS },
      );
      await page.waitForFunction(
        () => document.querySelector("#ui-rows tbody tr:nth-child(2) progress")?.value > 0,
        null,
        { timeout: WAIT_MS },
      );
      // The details of the downloading session.
      await page.click("#ui-rows tbody tr:nth-child(2)");
      await waitText(page, "#d-path", "/big.bin");
      await waitText(page, "#d-same-address", "3");
      await waitText(page, "#d-down", /^[1-9]\d*$/);
      // The filter box keeps only the rows that hold its text.
      await page.fill("#ui-filter", "alice");
      const visible = () => page.locator("#ui-rows tbody tr:visible").count();
      assert.equal(await visible(), 1);
      await page.fill("#ui-filter", "");
      assert.equal(await visible(), 3);
      await page.click("#ui-track");
      await screenshot(page, "user-info");
      const done = await alice.downloadDone;
      assert.equal(done.bytes, 200000);
      await Promise.all([idle.quit(), alice.quit(), watcher.quit()]);
      await Promise.all([idle.end(), alice.end(), watcher.end()]);
    });
  });

  test("the tracking view shows only the selected session's commands and replies", async () => {
    await withServer({}, async (server) => {
      const tracked = await connected(server.ftpPort);
      const page = await openUserInfo(browser, server);
      await waitRows(page, 1);
      const [session] = await rowSessions(page);
      await page.click("#ui-track");
      await waitText(page, "#ui-track-text", `************* Now tracking user no. ${session} *************\n`);
      const other = await FtpPeer.login(server.ftpPort);
      await waitRows(page, 2);
      await tracked.send("login alice secret");
      await tracked.quote("SYST");
      await other.quote("NOOP");
      await waitText(page, "#ui-track-text", /215 UNIX Type: L8/);
      const text = await page.textContent("#ui-track-text");
      const lines = text.split("\n");
      assert.ok(lines.includes("USER alice"), text);
      assert.ok(lines.includes("PASS xxxxx"), text);
      assert.ok(lines.includes("230 User logged in, proceed."), text);
      assert.ok(!text.includes("secret"), text);
      assert.ok(!text.includes("NOOP"), "another session's command is not shown");
      await Promise.all([tracked.quit(), other.quit()]);
      await Promise.all([tracked.end(), other.end()]);
    });
  });

  test("kill with block widens the address, writes the rules and refuses the address", async () => {
    await withServer({ sections: { "IP-ACCESS": {} } }, async (server) => {
      const before = fs.readFileSync(server.configPath, "utf8");
      const victim = await FtpPeer.login(server.ftpPort);
      const page = await openUserInfo(browser, server);
      await waitRows(page, 1);
      await page.click("#ui-kill");
      await waitText(page, "#ui-kill-title", '"ALICE"?');
      assert.equal(await page.inputValue("#ui-kill-address"), "127.0.0.1");
      await page.click("#ui-kill-widen");
      assert.equal(await page.inputValue("#ui-kill-address"), "127.*.*.*");
      await page.check("#ui-kill-block");
      await page.click("#ui-kill-ok");
      await waitRows(page, 0);

      const answer = await victim.noop(1);
      assert.equal(answer.ok, false);
      assert.doesNotMatch(answer.text, /^\d{3} /, "the session ends without a reply");
      const after = fs.readFileSync(server.configPath, "utf8");
      assert.equal(after, before.replace("[IP-ACCESS]\n", "[IP-ACCESS]\nIP1=D,127.*.*.*\nIP2=A,*.*.*.*\n"));
      const refused = await FtpPeer.greeting(server.ftpPort);
      assert.equal(refused.ok, false, refused.text);
      await victim.end();
    });
  });

  test("kill with disable writes Enable=NO and the user can no longer log in", async () => {
    await withServer({}, async (server) => {
      const victim = await FtpPeer.login(server.ftpPort);
      const page = await openUserInfo(browser, server);
      await waitRows(page, 1);
      await page.click("#ui-kill");
      await page.check("#ui-kill-disable");
      await page.click("#ui-kill-ok");
      await waitRows(page, 0);
      assert.match(fs.readFileSync(server.configPath, "utf8"), /\[USER=alice\][^[]*\nEnable=NO\n/);
      const again = await connected(server.ftpPort);
      const refused = await again.send("login alice secret");
      assert.equal(refused.ok, false, refused.text);
      await Promise.all([victim.end(), again.end()]);
    });
  });

  test("kill of a session that ended meanwhile does nothing", async () => {
    await withServer({ sections: { "IP-ACCESS": {} } }, async (server) => {
      const before = fs.readFileSync(server.configPath, "utf8");
      const leaving = await FtpPeer.login(server.ftpPort);
      const staying = await FtpPeer.login(server.ftpPort, "anonymous", "guest@example.com");
      const page = await openUserInfo(browser, server);
      await waitRows(page, 2);
      await page.click("#ui-kill");
      await page.check("#ui-kill-block");
      await page.check("#ui-kill-disable");
      await leaving.quit();
      await waitRows(page, 1);
      const [answer] = await Promise.all([
        page.waitForResponse((r) => r.url().endsWith("/api/user-info/kill")),
        page.click("#ui-kill-ok"),
      ]);
      assert.deepEqual(await answer.json(), { ok: false, gone: true });
      assert.equal((await staying.noop(1)).ok, true);
      assert.equal(fs.readFileSync(server.configPath, "utf8"), before);
      assert.equal(await rowCount(page), 1);
      await Promise.all([leaving.end(), staying.quit()]);
      await staying.end();
    });
  });

  test("the window's place is kept in UserInfoWin when it closes", async () => {
    await withServer({}, async (server) => {
      const page = await openUserInfo(browser, server);
      await page.goto("about:blank");
      const deadline = Date.now() + WAIT_MS;
      const saved = /\nUserInfoWin=(-?\d+),(-?\d+),(\d+),(\d+)\n/;
      while (!saved.test(fs.readFileSync(server.configPath, "utf8")) && Date.now() < deadline)
        await new Promise((resolve) => setTimeout(resolve, 100));
      const [, x, y, width, height] = saved.exec(fs.readFileSync(server.configPath, "utf8")) ?? [];
      assert.ok(width > 0, "UserInfoWin written");
      await page.goto(`${server.consoleUrl}/page/user-info`);
      await page.waitForSelector('body.userinfo[data-ready="true"]');
      const rows = await page.evaluate(async () => (await fetch("/api/user-info")).json());
      assert.deepEqual(rows.placement, [x, y, width, height].map(Number));
    });
  });

  test("the widen button narrows by the first number, and IPv6 to its /64", async () => {
    await withServer({}, async (server) => {
      const page = await openUserInfo(browser, server);
      const cases = [
        ["10.1.2.3", "10.*.*.*"],
        ["150.1.2.3", "150.1.*.*"],
        ["200.1.2.3", "200.1.2.*"],
        ["127.0.0.1", "127.*.*.*"],
        ["host", "host.*.*.*"],
        ["2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"],
        ["2001:DB8::1", "2001:db8:0:0::/64"],
        ["::1", "0:0:0:0::/64"],
        ["fe80:0:0:0:aaaa::/64", "fe80:0:0:0::/64"],
      ];
      for (const [address, widened] of cases) {
        const got = await page.evaluate(async (a) => (await import("/assets/userinfo.js")).widenAddress(a), address);
        assert.equal(got, widened, address);
      }
    });
  });
});
