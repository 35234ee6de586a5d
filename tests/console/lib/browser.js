// Headless Chromium (Debian's) through playwright-core, and the waits the
// console tests share.

import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { PASSWORD } from "./tovrik.js";

const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";
const ARGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];
const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
const WAIT_MS = 20000;

export function launchBrowser() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: ARGS });
}

// Logs `page` in through the form and waits for the main window.
export async function logIn(page, server) {
  await page.goto(`${server.consoleUrl}/`);
  await page.fill("#password", PASSWORD);
  await page.click("#login-button");
  await page.waitForSelector('body.console[data-loaded="true"]');
}

// A fresh browser context (own cookies) with the main window open after a
// login through the form.
export async function openConsole(browser, server, { viewport = { width: 1100, height: 700 } } = {}) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  await logIn(page, server);
  await waitStream(page, "open");
  return page;
}

export function waitStream(page, state) {
  return page.waitForFunction((s) => document.body.dataset.stream === s, state, { timeout: WAIT_MS });
}

// Waits until the text of `selector` equals `expected` (a string) or
// matches it (a RegExp); the error names what was there instead.
export async function waitText(page, selector, expected, timeout = WAIT_MS) {
  const isRegExp = expected instanceof RegExp;
  const source = isRegExp ? expected.source : expected;
  try {
    await page.waitForFunction(
      ([sel, src, re]) => {
        const text = document.querySelector(sel)?.textContent ?? "";
        return re ? new RegExp(src).test(text) : text === src;
      },
      [selector, source, isRegExp],
      { timeout },
    );
  } catch (error) {
    const actual = await page.textContent(selector).catch(() => "(none)");
    throw new Error(`${selector}: wanted ${expected}, have ${JSON.stringify(actual)}`, { cause: error });
  }
  return page.textContent(selector);
}

export function paneText(page, name) {
  return page.textContent(`[data-pane=${name}] .pane-text`);
}

export function waitPane(page, name, expected) {
  return waitText(page, `[data-pane=${name}] .pane-text`, expected);
}

// Waits until the log window holds `text`.
export async function waitLog(page, text, timeout = WAIT_MS) {
  try {
    await page.waitForFunction((t) => document.querySelector("#log").textContent.includes(t), text, { timeout });
  } catch (error) {
    const log = await page.textContent("#log");
    throw new Error(`log window lacks ${JSON.stringify(text)}; it holds:\n${log}`, { cause: error });
  }
}

export function logCount(page, text) {
  return page.evaluate((t) => document.querySelector("#log").textContent.split(t).length - 1, text);
}

export async function waitFavicon(page, name) {
  const href = `/assets/${name}.svg`;
  try {
    await page.waitForFunction((h) => document.querySelector("link[rel=icon]").getAttribute("href") === h, href, {
      timeout: WAIT_MS,
    });
  } catch (error) {
    const actual = await page.getAttribute("link[rel=icon]", "href");
    throw new Error(`favicon: wanted ${href}, have ${actual}`, { cause: error });
  }
}

// Clicks menu > item, the way an operator does.
export async function chooseMenu(page, menuName, itemId) {
  await page.click(`.menubar-button[data-name="${menuName}"]`);
  await page.click(`.menubar-panel .menu-item[data-id="${itemId}"]`);
}

// The menu item as shown once its menu has re-read the state on opening.
export async function menuItemState(page, menuName, itemId) {
  await page.click(`.menubar-button[data-name="${menuName}"]`);
  await page.waitForSelector('.menubar-panel[data-fresh="true"]');
  const item = page.locator(`.menubar-panel .menu-item[data-id="${itemId}"]`);
  const state = {
    checked: await item.getAttribute("aria-checked"),
    disabled: await item.isDisabled(),
  };
  await page.keyboard.press("Escape");
  return state;
}

// Opens the menu until the item shows `expected` (a command's effect on
// the server may land just after the menu re-read the state).
export async function waitMenuItem(page, menuName, itemId, expected, timeout = WAIT_MS) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const state = await menuItemState(page, menuName, itemId);
    if (Object.entries(expected).every(([key, value]) => state[key] === value)) return state;
    if (Date.now() > deadline) throw new Error(`menu item ${itemId}: wanted ${JSON.stringify(expected)}, have ${JSON.stringify(state)}`);
    await page.waitForTimeout(100);
  }
}

// Screenshots go to $TOVRIK_SCREENSHOT_DIR (docs/console when refreshing
// the documentation), else next to the build.
export async function screenshot(page, name) {
  const dir = process.env.TOVRIK_SCREENSHOT_DIR || path.join(REPO_ROOT, "build", "console-screenshots");
  fs.mkdirSync(dir, { recursive: true });
  await page.screenshot({ path: path.join(dir, `${name}.png`) });
}
