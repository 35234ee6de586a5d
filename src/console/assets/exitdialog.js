// The exit confirmation: the group, the text and the check box label come
// from the server; OK and Cancel answer it through POST /api/exit, Help
// opens the help page.

import { labelNodes, mnemonicOf } from "./labels.js";

// The server's text breaks lines with "\n\r" (or "\r\n", "\n").
function textLines(text) {
  return text.split(/\r?\n\r?/);
}

export class ExitDialog {
  // onAnswer(ok, wait) sends the answer; onHelp() opens the help page.
  constructor(dialog, { onAnswer, onHelp }) {
    this.dialog = dialog;
    this.onAnswer = onAnswer;
    this.legend = dialog.querySelector("legend");
    this.text = dialog.querySelector(".exit-text");
    this.wait = dialog.querySelector("#exit-wait");
    this.waitLabel = dialog.querySelector("label[for=exit-wait] span");
    this.mnemonic = "";
    dialog.querySelector("#exit-ok").addEventListener("click", () => this.answer(true));
    dialog.querySelector("#exit-cancel").addEventListener("click", () => this.answer(false));
    dialog.querySelector("#exit-help").addEventListener("click", () => onHelp());
    dialog.addEventListener("cancel", (event) => {
      event.preventDefault();
      this.answer(false);
    });
    dialog.addEventListener("keydown", (event) => {
      if (event.altKey && this.mnemonic && event.code === `Key${this.mnemonic.toUpperCase()}`) {
        event.preventDefault();
        this.wait.checked = !this.wait.checked;
      }
    });
  }

  get isOpen() {
    return this.dialog.open;
  }

  show(spec) {
    this.legend.textContent = spec.group || "";
    this.text.replaceChildren(
      ...textLines(spec.text || "").map((line) => {
        const p = document.createElement("p");
        p.textContent = line;
        return p;
      }),
    );
    this.waitLabel.replaceChildren(labelNodes(spec.wait_label || ""));
    this.mnemonic = mnemonicOf(spec.wait_label || "");
    this.wait.checked = spec.wait === true;
    if (!this.dialog.open) this.dialog.showModal();
    this.dialog.querySelector("#exit-ok").focus();
  }

  close() {
    if (this.dialog.open) this.dialog.close();
  }

  answer(ok) {
    const wait = this.wait.checked;
    this.close();
    this.onAnswer(ok, wait);
  }
}
