// The menu bar and the tray menu: drop-down lists of commands with their
// mnemonic letters underlined, accelerators, check marks, disabled items and
// (with Menu Images on) the command icons. Mouse and keyboard both work:
// arrows move, Enter/Space choose, Escape closes, the underlined letter
// chooses its item.

import { hasIcon, iconSvg } from "./icons.js";
import { labelNodes, mnemonicOf, plainLabel } from "./labels.js";

const CHECK_MARK = '<svg viewBox="0 0 24 24" class="icon check" aria-hidden="true"><path d="M5 12.5l4.5 4.5L19 7.5"/></svg>';

function isSeparator(item) {
  return !item.id || !item.label;
}

// Fills `panel` with one element per item; `onChoose(id)` runs for a click.
function renderItems(panel, items, images, onChoose) {
  panel.replaceChildren();
  for (const item of items) {
    if (isSeparator(item)) {
      const line = document.createElement("div");
      line.className = "menu-separator";
      line.setAttribute("role", "separator");
      panel.append(line);
      continue;
    }
    const checkable = typeof item.checked === "boolean";
    const button = document.createElement("button");
    button.type = "button";
    button.className = "menu-item";
    button.dataset.id = String(item.id);
    button.dataset.mnemonic = mnemonicOf(item.label);
    button.setAttribute("role", checkable ? "menuitemcheckbox" : "menuitem");
    if (checkable) button.setAttribute("aria-checked", String(item.checked));
    if (item.enabled === false) {
      button.disabled = true;
      button.setAttribute("aria-disabled", "true");
    }
    const mark = document.createElement("span");
    mark.className = "menu-mark";
    if (images && hasIcon(item.id)) {
      mark.append(iconSvg(item.id));
      mark.classList.toggle("checked", item.checked === true);
    } else if (item.checked) {
      mark.innerHTML = CHECK_MARK;
    }
    const label = document.createElement("span");
    label.className = "menu-label";
    label.append(labelNodes(item.label));
    const accel = document.createElement("span");
    accel.className = "menu-accel";
    accel.textContent = item.accel || "";
    button.append(mark, label, accel);
    button.addEventListener("click", () => onChoose(item.id));
    panel.append(button);
  }
}

function enabledItems(panel) {
  return [...panel.querySelectorAll(".menu-item:not([disabled])")];
}

// Keyboard moves inside an open panel. Returns whether the key was used.
function panelKey(panel, event, onChoose) {
  const items = enabledItems(panel);
  const at = items.indexOf(document.activeElement);
  switch (event.key) {
    case "ArrowDown":
      items[(at + 1) % items.length]?.focus();
      return true;
    case "ArrowUp":
      items[(at - 1 + items.length) % items.length]?.focus();
      return true;
    case "Home":
      items[0]?.focus();
      return true;
    case "End":
      items[items.length - 1]?.focus();
      return true;
    case "Enter":
    case " ":
      if (at >= 0) onChoose(Number(items[at].dataset.id));
      return true;
    default:
      break;
  }
  if (event.key.length === 1 && !event.ctrlKey && !event.metaKey) {
    const letter = event.key.toLowerCase();
    const match = items.find((item) => item.dataset.mnemonic === letter);
    if (match) {
      onChoose(Number(match.dataset.id));
      return true;
    }
  }
  return false;
}

// A drop-down panel attached to an anchor; only one is open at a time.
class DropDown {
  constructor(host, className) {
    this.panel = document.createElement("div");
    this.panel.className = `menu-panel ${className}`;
    this.panel.setAttribute("role", "menu");
    this.panel.hidden = true;
    host.append(this.panel);
  }

  get isOpen() {
    return !this.panel.hidden;
  }

  show(anchor, host) {
    this.panel.hidden = false;
    const hostBox = host.getBoundingClientRect();
    const anchorBox = anchor.getBoundingClientRect();
    const width = this.panel.offsetWidth;
    let left = anchorBox.left - hostBox.left;
    left = Math.max(0, Math.min(left, host.clientWidth - width));
    this.panel.style.left = `${left}px`;
  }

  hide() {
    this.panel.hidden = true;
  }
}

export class MenuBar {
  // onCommand(id) runs a chosen command; onOpen() re-reads the menu state
  // (it calls update() with the fresh menus when they arrive).
  constructor(nav, { onCommand, onOpen }) {
    this.nav = nav;
    this.onCommand = onCommand;
    this.onOpen = onOpen;
    this.menus = [];
    this.images = false;
    this.openIndex = -1;
    this.buttons = [];
    this.bar = document.createElement("div");
    this.bar.className = "menubar-items";
    nav.append(this.bar);
    this.dropDown = new DropDown(nav, "menubar-panel");
    this.dropDown.panel.addEventListener("keydown", (event) => this.onPanelKey(event));
    document.addEventListener("pointerdown", (event) => {
      if (this.isOpen && !nav.contains(event.target)) this.close();
    });
  }

  get isOpen() {
    return this.openIndex >= 0;
  }

  // The items of every menu, for the accelerators.
  allItems() {
    return this.menus.flatMap((menu) => menu.items.filter((item) => !isSeparator(item)));
  }

  update(menus, images) {
    const names = menus.map((menu) => menu.name).join("\n");
    this.menus = menus;
    this.images = images;
    if (names !== this.buttons.map((b) => b.dataset.name).join("\n")) this.renderBar();
    if (this.isOpen) this.renderPanel(false);
  }

  renderBar() {
    this.buttons = this.menus.map((menu, index) => {
      const button = document.createElement("button");
      button.type = "button";
      button.className = "menubar-button";
      button.dataset.name = menu.name;
      button.dataset.mnemonic = mnemonicOf(menu.name);
      button.setAttribute("role", "menuitem");
      button.setAttribute("aria-haspopup", "menu");
      button.setAttribute("aria-expanded", "false");
      button.append(labelNodes(menu.name));
      button.addEventListener("click", () => (this.openIndex === index ? this.close() : this.open(index, false)));
      button.addEventListener("pointerenter", () => {
        if (this.isOpen && this.openIndex !== index) this.open(index, false);
      });
      return button;
    });
    this.bar.replaceChildren(...this.buttons);
  }

  renderPanel(focusFirst) {
    const menu = this.menus[this.openIndex];
    if (!menu) return;
    const focusedId = document.activeElement?.dataset?.id;
    renderItems(this.dropDown.panel, menu.items, this.images, (id) => this.choose(id));
    this.dropDown.panel.setAttribute("aria-label", plainLabel(menu.name));
    const items = enabledItems(this.dropDown.panel);
    const again = focusedId && items.find((item) => item.dataset.id === focusedId);
    if (again) again.focus();
    else if (focusFirst) items[0]?.focus();
  }

  open(index, focusFirst) {
    this.buttons.forEach((b, i) => b.setAttribute("aria-expanded", String(i === index)));
    this.openIndex = index;
    this.renderPanel(focusFirst);
    this.dropDown.show(this.buttons[index], this.nav);
    if (!focusFirst) this.buttons[index].focus();
    this.refreshWhileOpen(index);
  }

  // Shows the cached state at once and the re-read one when it arrives;
  // data-fresh tells which one is on screen.
  async refreshWhileOpen(index) {
    const panel = this.dropDown.panel;
    panel.dataset.fresh = "false";
    await this.onOpen();
    if (this.openIndex === index) panel.dataset.fresh = "true";
  }

  close() {
    if (!this.isOpen) return;
    const button = this.buttons[this.openIndex];
    this.openIndex = -1;
    this.dropDown.hide();
    this.buttons.forEach((b) => b.setAttribute("aria-expanded", "false"));
    if (this.nav.contains(document.activeElement)) button?.blur();
  }

  choose(id) {
    this.close();
    this.onCommand(id);
  }

  openByMnemonic(letter) {
    const index = this.buttons.findIndex((b) => b.dataset.mnemonic === letter);
    if (index < 0) return false;
    this.open(index, true);
    return true;
  }

  // Keys while a menu is open; returns whether the key was used.
  handleKey(event) {
    if (!this.isOpen) return false;
    const count = this.buttons.length;
    if (event.key === "Escape" || event.key === "F10") {
      this.close();
      return true;
    }
    if (event.key === "ArrowRight" || event.key === "ArrowLeft") {
      const step = event.key === "ArrowRight" ? 1 : count - 1;
      this.open((this.openIndex + step) % count, true);
      return true;
    }
    return panelKey(this.dropDown.panel, event, (id) => this.choose(id));
  }

  onPanelKey(event) {
    if (this.handleKey(event)) {
      event.preventDefault();
      event.stopPropagation();
    }
  }
}

// The tray menu: the tray icon in the page header opens it.
export class TrayMenu {
  constructor(host, anchor, { onCommand, onOpen }) {
    this.host = host;
    this.anchor = anchor;
    this.onCommand = onCommand;
    this.onOpen = onOpen;
    this.items = [];
    this.images = false;
    this.dropDown = new DropDown(host, "tray-panel");
    this.dropDown.panel.setAttribute("aria-label", "Tray menu");
    anchor.setAttribute("aria-haspopup", "menu");
    anchor.setAttribute("aria-expanded", "false");
    anchor.addEventListener("click", () => (this.isOpen ? this.close() : this.open()));
    this.dropDown.panel.addEventListener("keydown", (event) => {
      if (this.handleKey(event)) {
        event.preventDefault();
        event.stopPropagation();
      }
    });
    document.addEventListener("pointerdown", (event) => {
      if (this.isOpen && !host.contains(event.target)) this.close();
    });
  }

  get isOpen() {
    return this.dropDown.isOpen;
  }

  update(items, images) {
    this.items = items;
    this.images = images;
    if (this.isOpen) this.render(false);
  }

  render(focusFirst) {
    renderItems(this.dropDown.panel, this.items, this.images, (id) => this.choose(id));
    if (focusFirst) enabledItems(this.dropDown.panel)[0]?.focus();
  }

  open() {
    this.render(true);
    this.dropDown.show(this.anchor, this.host);
    this.anchor.setAttribute("aria-expanded", "true");
    this.onOpen();
  }

  close() {
    this.dropDown.hide();
    this.anchor.setAttribute("aria-expanded", "false");
  }

  choose(id) {
    this.close();
    this.onCommand(id);
  }

  handleKey(event) {
    if (!this.isOpen) return false;
    if (event.key === "Escape") {
      this.close();
      this.anchor.focus();
      return true;
    }
    return panelKey(this.dropDown.panel, event, (id) => this.choose(id));
  }
}
