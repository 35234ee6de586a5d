// The fields of one account on the Users and Groups pages, grouped into the
// sub-pages the editor shows as tabs, with the checks made as the operator
// types (the server makes the same ones and has the last word).

export const KEYS_DOC = "doc-configuration-keys";

// The anchor of a key's row in the account keys' table of the reference;
// keys without a row of their own (Note) lead to the table.
export function keyDoc(key) {
  if (key === "Note") return KEYS_DOC;
  return `doc-configuration-account-keys-${key.toLowerCase().replace(/[^a-z0-9]+/g, "-").replace(/^-|-$/g, "")}`;
}
export const RULES_DOC = "doc-configuration-access-n-rules";

// The rule letters of Access<n>, in the order the reference lists them.
export const LETTERS = [
  ["R", "read"],
  ["W", "write"],
  ["A", "append (and write)"],
  ["M", "modify: overwrite, delete, rename (and append, write)"],
  ["D", "remove directories"],
  ["C", "create directories"],
  ["E", "execute (SITE EXEC)"],
  ["L", "list"],
  ["P", "also every subdirectory"],
];

const TRUE_WORDS = ["TRUE", "YES", "1", "ON"];
const FALSE_WORDS = ["FALSE", "NO", "0", "OFF"];

export function isTrueWord(text) {
  return TRUE_WORDS.includes(String(text).trim().toUpperCase());
}

export function isBoolWord(text) {
  const t = String(text).trim().toUpperCase();
  return TRUE_WORDS.includes(t) || FALSE_WORDS.includes(t);
}

const checks = {
  int(text) {
    return !text || /^[+-]?\d+$/.test(text) ? "" : "a whole number";
  },
  unsigned(text) {
    return !text || /^\d+$/.test(text) ? "" : "a whole number from 0 up";
  },
  bytes(text) {
    return !text || /^\d{1,18}$/.test(text) ? "" : "a number of bytes (empty: no quota of its own)";
  },
  line(text) {
    return /[\r\n]/.test(text) ? "must be one line" : "";
  },
};

const PASSWORD_TYPES = ["Regular password", "OTP S/KEY MD4", "OTP S/KEY MD5"];
const RATIO_TYPES = ["FilesPerSession", "BytesPerSession", "FilesOverall", "BytesOverall"];

const bool = (key, label) => [key, { type: "bool", label }];
const text = (key, label, extra = {}) => [key, { type: "text", label, check: checks.line, ...extra }];
const int = (key, label, extra = {}) => [key, { type: "text", label, numeric: true, check: checks.int, ...extra }];
const choice = (key, label, options) => [key, { type: "choice", label, options }];

// Each tab: its title and fields; "password", "access" and "ip" are the
// widgets of their own, "info" a line the server keeps.
export const TABS = [
  {
    id: "login",
    title: "Login",
    fields: [
      ["Password", { type: "password", label: "Password", key: "Password" }],
      choice("PasswordType", "Password type", PASSWORD_TYPES),
      text("Group", "Group", { usersOnly: true, list: "groups" }),
      bool("Enable", "Enabled"),
      text("HomeDir", "Home directory"),
      bool("RelPaths", "Paths relative to the home"),
      text("LoginMesFile", "Login message file"),
      bool("ChangePassword", "May change the password (SITE PSWD)"),
      bool("TlsRequired", "TLS required"),
    ],
  },
  {
    id: "rules",
    title: "Path rules",
    fields: [["Access", { type: "access", label: "Path rules, tried in order", key: "Access<n>", doc: RULES_DOC }]],
  },
  {
    id: "ratios",
    title: "Ratios",
    fields: [
      bool("RatiosEnable", "Ratios apply"),
      choice("Ratios", "Ratio type", RATIO_TYPES),
      int("RatioUp", "Upload part", { check: checks.unsigned }),
      int("RatioDown", "Download part", { check: checks.unsigned }),
      ["RatiosCredit", { type: "info", label: "Stored credit (kept by the server)" }],
    ],
  },
  {
    id: "quota",
    title: "Quota",
    fields: [
      bool("QuotaEnable", "Disk quota applies"),
      int("QuotaMax", "Maximum (bytes)", { check: checks.bytes, key: "QuotaMaxCurrent" }),
      ["QuotaUsed", { type: "info", label: "In use (kept by the server)", key: "QuotaMaxCurrent" }],
    ],
  },
  {
    id: "misc",
    title: "Limits and more",
    fields: [
      int("MaxNrUsers", "Sessions at once (-1: no limit)"),
      int("MaxUsersLoginPerIP", "Logins per client address"),
      bool("OneLoginPerIP", "One login per client address"),
      bool("AlwaysAllowLogin", "May log in past the server's limits"),
      int("TimeOut", "Idle time-out (minutes)"),
      int("SpeedLimit", "Speed limit (bytes per second)"),
      bool("HideHidden", "Hide hidden files"),
      ["IP", { type: "ip", label: "Client address rules, tried in order", key: "IP<n>" }],
      text("Note", "Note"),
    ],
  },
];

export function checkAccessRules(rules) {
  for (const [i, rule] of rules.entries()) {
    const comma = rule.lastIndexOf(",");
    if (comma < 1 || !rule.slice(0, comma).trim()) return `rule ${i + 1}: a path is needed`;
  }
  return "";
}
