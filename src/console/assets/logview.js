// The log window: read-only text that follows new lines while the operator
// is at the bottom and stays put while they read further up. The text lives
// in one text node so that appending keeps the operator's selection.

const BOTTOM_SLACK_PX = 8;

export class LogView {
  constructor(element, followButton) {
    this.element = element;
    this.followButton = followButton;
    this.text = document.createTextNode("");
    element.replaceChildren(this.text);
    this.following = true;
    element.addEventListener("scroll", () => this.onScroll());
    followButton.addEventListener("click", () => this.scrollToEnd());
  }

  atBottom() {
    const e = this.element;
    return e.scrollHeight - e.scrollTop - e.clientHeight <= BOTTOM_SLACK_PX;
  }

  onScroll() {
    this.following = this.atBottom();
    if (this.following) this.followButton.hidden = true;
  }

  afterChange() {
    if (this.following) {
      this.element.scrollTop = this.element.scrollHeight;
    } else {
      this.followButton.hidden = false;
    }
  }

  setText(text) {
    if (this.text.data === text) return;
    this.text.data = text;
    this.afterChange();
  }

  append(text) {
    if (!text) return;
    this.text.appendData(text);
    this.afterChange();
  }

  clear() {
    this.text.data = "";
    this.following = true;
    this.followButton.hidden = true;
  }

  scrollToEnd() {
    this.following = true;
    this.followButton.hidden = true;
    this.element.scrollTop = this.element.scrollHeight;
  }

  // The face of LogFont when the server sends one, else a monospace face.
  setFont(font) {
    if (font && font.face) {
      this.element.style.fontFamily = `"${font.face.replace(/["\\]/g, "")}", var(--mono)`;
      const size = Number(font.size_pt);
      this.element.style.fontSize = size > 0 ? `max(12px, ${size}pt)` : "";
    } else {
      this.element.style.fontFamily = "";
      this.element.style.fontSize = "";
    }
  }

  // The selected log text, or "" when the selection lies elsewhere.
  selectedText() {
    const selection = window.getSelection();
    if (!selection || selection.rangeCount === 0 || selection.isCollapsed) return "";
    const range = selection.getRangeAt(0);
    if (!this.element.contains(range.commonAncestorContainer)) return "";
    return selection.toString();
  }
}
