// The path rules of an account (Access<n>): one row per rule, the path and
// the rule letters as check boxes, moved up and down and written back in
// the order shown; then, greyed, the rules the account inherits from its
// group and the default account, which are tried after its own.

import { LETTERS } from "./setup_account_fields.js";
import { el } from "./dom.js";
import { handleListActions } from "./setup_list.js";

function ruleRow(rule, onChange) {
  const comma = rule.lastIndexOf(",");
  const path = comma < 0 ? rule : rule.slice(0, comma);
  const letters = comma < 0 ? "" : rule.slice(comma + 1).toUpperCase();
  const li = el("li", { class: "rule access-rule" });
  const input = el("input", { type: "text", class: "rule-path", value: path, placeholder: "/srv/ftp/pub or *.exe" });
  input.addEventListener("input", onChange);
  const boxes = el("span", { class: "letters" });
  for (const [letter, meaning] of LETTERS) {
    const box = el("input", { type: "checkbox", checked: letters.includes(letter), title: meaning });
    box.dataset.letter = letter;
    box.addEventListener("change", onChange);
    boxes.append(el("label", { title: meaning }, box, letter));
  }
  const move = (action, text, title) => el("button", { type: "button", textContent: text, title, dataset: { action } });
  li.append(input, boxes, move("up", "\u2191", "Move up"), move("down", "\u2193", "Move down"),
    move("remove", "\u2715", "Remove"));
  return li;
}

// The inherited rules [{rule, from}] under `box`, numbered on from the
// account's own `count` rules.
export function appendInherited(box, inherited, count) {
  if (!inherited.length) return;
  const after = el("ol", { class: "rule-list inherited-rules", start: count + 1 });
  for (const { rule, from } of inherited) after.append(el("li", { textContent: `${rule}  (from [${from}])` }));
  box.append(el("div", { class: "meta", textContent: "Then, inherited:" }), after);
}

// A list widget with data-field="Access"; its value is read by
// accessRulesValue().
export function accessRulesInput(rules, inherited, onChange) {
  const box = el("div", { class: "rules access", id: "f-Access" });
  box.dataset.field = "Access";
  const list = el("ol", { class: "rule-list" });
  for (const rule of rules) list.append(ruleRow(rule, onChange));
  box.append(list, el("button", { type: "button", textContent: "Add rule", dataset: { action: "add" } }));
  handleListActions(box, list, () => ruleRow(",", onChange), ".rule-path", onChange);
  appendInherited(box, inherited, rules.length);
  return box;
}

// "path,LETTERS" per rule, in the order shown.
export function accessRulesValue(box) {
  return [...box.querySelectorAll("li.access-rule")].map((li) => {
    const letters = [...li.querySelectorAll("[data-letter]")].filter((b) => b.checked).map((b) => b.dataset.letter);
    return `${li.querySelector(".rule-path").value.trim()},${letters.join("")}`;
  });
}
