// The ordered lists of the setup pages (address rules, path rules, the
// sign-on/sign-off table): rows are added at the end, removed and moved,
// and written back in the order shown. Every button carries its action in
// data-action, so one click handler on the list's box serves all rows,
// also those added later.

export function listButton(text, title, action) {
  const b = document.createElement("button");
  b.type = "button";
  b.textContent = text;
  b.title = title;
  b.dataset.action = action;
  return b;
}

// `makeRow()` builds a fresh row for "add"; the field `focusSelector` names
// in it takes the focus.
export function handleListActions(box, list, makeRow, focusSelector, onChange) {
  box.addEventListener("click", (event) => {
    const action = event.target.dataset?.action;
    if (!action) return;
    const row = event.target.closest("li");
    if (action === "add") {
      const fresh = makeRow();
      list.append(fresh);
      fresh.querySelector(focusSelector).focus();
    } else if (action === "remove") {
      row.remove();
    } else if (action === "up" && row.previousElementSibling) {
      list.insertBefore(row, row.previousElementSibling);
    } else if (action === "down" && row.nextElementSibling) {
      list.insertBefore(row.nextElementSibling, row);
    }
    onChange();
  });
}
