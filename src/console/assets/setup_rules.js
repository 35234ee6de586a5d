// The ordered rule list of the IP-Access page: each rule is allow or deny
// and a mask; rules are added, removed and moved, and written back in the
// order shown. A mask with a letter from its second character on is a
// host-name mask, which makes the server look up every client's name.

import { handleListActions, listButton as button } from "./setup_list.js";

export function isHostNameMask(mask) {
  return /[A-Za-z]/.test(mask.slice(1));
}

function ruleRow(rule, onChange) {
  const row = document.createElement("li");
  row.className = "rule";
  const kind = document.createElement("select");
  kind.add(new Option("Allow", "A"));
  kind.add(new Option("Deny", "D"));
  kind.value = rule.startsWith("D,") ? "D" : "A";
  kind.className = "rule-kind";
  const mask = document.createElement("input");
  mask.type = "text";
  mask.className = "rule-mask";
  mask.value = rule.slice(2);
  mask.placeholder = "192.168.*.* or *.example.org";
  const flag = document.createElement("span");
  flag.className = "badge restart rule-host";
  flag.textContent = "host name: every connection is looked up";
  const showFlag = () => {
    flag.hidden = !isHostNameMask(mask.value);
  };
  showFlag();
  mask.addEventListener("input", () => {
    showFlag();
    onChange();
  });
  kind.addEventListener("change", onChange);
  row.append(kind, mask, button("\u2191", "Move up", "up"), button("\u2193", "Move down", "down"),
    button("\u2715", "Remove", "remove"), flag);
  return row;
}

// A list widget with data-field set; its value is read by rulesValue().
export function rulesInput(name, rules, onChange) {
  const box = document.createElement("div");
  box.className = "rules";
  box.dataset.field = name;
  const list = document.createElement("ol");
  list.className = "rule-list";
  for (const rule of rules || []) list.append(ruleRow(rule, onChange));
  const add = button("Add rule", "Add a rule at the end", "add");
  box.append(list, add);
  handleListActions(box, list, () => ruleRow("D,", onChange), ".rule-mask", onChange);
  return box;
}

export function rulesValue(box) {
  return [...box.querySelectorAll("li.rule")].map(
    (row) => `${row.querySelector(".rule-kind").value},${row.querySelector(".rule-mask").value.trim()}`,
  );
}

export function checkRules(rules) {
  for (const [i, rule] of rules.entries()) {
    if (!/^[AD],\s*\S/.test(rule)) return `rule ${i + 1}: a mask is needed`;
  }
  return "";
}
