// The layout of each setup page: its groups and fields, in the order the
// server settings dialog shows them, with the checks made as the operator
// types (the server makes the same ones and has the last word).

import { checkMessages } from "./setup_messages.js";
import { checkRules } from "./setup_rules.js";

const CONFIG = "doc-configuration";

function blank(text) {
  return !/\S/.test(text);
}

// "%d" / "%u" as the server reads them: white space, a sign, digits; what
// follows the digits is ignored.
function leadingInt(text) {
  const match = /^\s*([+-]?\d+)/.exec(text);
  return match ? Number(match[1]) : null;
}

const checks = {
  port(text) {
    const n = leadingInt(text);
    return n === null || n < 0 || n > 65535 ? "not a port number (0 to 65535)" : "";
  },
  userLimit(text) {
    if (blank(text)) return "";
    const n = leadingInt(text);
    if (n === null) return "not a number (empty for no limit)";
    return n > 999 ? "at most 999" : "";
  },
  speed(text) {
    const n = Number.parseFloat(text);
    if (!Number.isFinite(n)) return "not a number of KB/s";
    const bytes = Math.trunc(n * 1024);
    return bytes < 0 || bytes > 10000000 ? "from 0 to 9765.625 KB/s" : "";
  },
  number(text) {
    return leadingInt(text) === null ? "not a number" : "";
  },
  cacheSize(text, values) {
    if (!values.DirCacheEnable) return "";
    const n = leadingInt(text);
    return n === null || n < 1 ? "a positive number of entries" : "";
  },
  cacheTime(text, values) {
    if (!values.DirCacheEnable) return "";
    const n = leadingInt(text);
    return n === null || n < 1 || n > 9999999 ? "a number of seconds from 1 to 9999999" : "";
  },
  homes(lines) {
    for (const [i, line] of lines.entries()) {
      const address = line.split(",")[0].trim();
      const parts = address.split(".");
      const ok = parts.length === 4 && parts.every((p) => /^\d+$/.test(p) && Number(p) <= 255);
      if (!ok) return `line ${i + 1}: an address a.b.c.d, then ",name" and ",passive address"`;
    }
    return "";
  },
  interval(text) {
    return leadingInt(text) === null ? "not a number of minutes (0: off)" : "";
  },
  font(text) {
    return /^\s*([+-]?\d+\s*,\s*){6}\s*\S/.test(text)
      ? ""
      : "height,weight,italic,underline,strikeout,charset,face";
  },
  required(text) {
    return blank(text) ? "an address is needed" : "";
  },
};

const text = (label, extra = {}) => ({ type: "text", label, doc: CONFIG, ...extra });
const bool = (label, extra = {}) => ({ type: "bool", label, doc: CONFIG, ...extra });

// The log categories: label, screen key, file key.
const LOG_CATEGORIES = [
  ["System messages", "LogSystemMes", "LogFileSystemMes"],
  ["Security messages", "LogSecurityMes", "LogFileSecurityMes"],
  ["FTP commands", "LogFTPCommands", "LogFileFTPCommands"],
  ["FTP replies", "LogFTPReplies", "LogFileFTPReplies"],
  ["IP names", "LogIPNames", "LogFileIPNames"],
  ["Uploads", "LogPUTs", "LogFilePUTs"],
  ["Downloads", "LogGETs", "LogFileGETs"],
  ["Dirty details (socket trace)", "LogDirtyDetails", "LogFileDirtyDetails"],
  ["Client-check messages", "LogAccessDLL", "LogFileAccessDLL"],
];

export const PAGES = {
  "ftp-server": {
    title: "FTP-Server Setup",
    groups: [
      {
        title: "Listening",
        fields: [
          ["PortNr", text("Port number", { numeric: true, check: checks.port })],
          ["IP-HOMES", { type: "lines", label: "IP homes (address,name,passive address)",
            placeholder: "192.0.2.10,ftp.example.org", check: checks.homes, key: "IP<n>" }],
          ["ListenToIPHomesOnly", bool("Listen to IP homes only")],
          ["MaxNrUsers", text("User limit (empty: none)", { numeric: true, check: checks.userLimit })],
          ["SpeedLimit", text("Speed limit (KB/s, 0: none)", { numeric: true, check: checks.speed })],
        ],
      },
      {
        title: "Files",
        fields: [
          ["DirChangeMesFile", text("Directory message file")],
          ["DirChangeMesFile2", text("Second directory message file")],
          ["LinkFile", text("Link file")],
          ["LinkFile2", text("Second link file")],
          ["OpenFilesUploadMode", { type: "select", label: "Uploads to files in use",
            options: ["Any", "Exclusive", "Shared"], doc: CONFIG }],
          ["RATIOS", { type: "lines", label: "Masks free of ratios", placeholder: "*.txt",
            key: "Free<n>" }],
        ],
      },
      {
        title: "Anti-hammer",
        fields: [
          ["AntiHammer", bool("Block hammering clients")],
          ["AntiHammerWindow", text("Window (seconds)", { numeric: true, check: checks.number })],
          ["AntiHammerTries", text("Connections in the window", { numeric: true, check: checks.number })],
          ["AntiHammerBlock", text("Block for (minutes)", { numeric: true, check: checks.number })],
        ],
      },
      {
        title: "Security and switches",
        fields: [
          ["Security", bool("Security (off: no access restrictions)")],
          ["CheckAnonPass", bool("Check anonymous passwords")],
          ["EncryptPasswords", bool("Encrypt passwords (stored ones are not re-encoded)", {
            warn: (on, was) => (on === was ? "" : `Stored passwords are not re-encoded: ${on
              ? "those stored as typed" : "encrypted ones"} stop matching until they are set again (Users page).`),
          })],
          ["DeletePartialUploads", bool("Delete partial uploads")],
          ["BlockFTPBounceAttack", bool("Block FTP bounce attacks")],
          ["BlockAntiTimeOut", bool("Block anti-time-out commands")],
          ["LowerCaseFileDir", bool("Lower-case file and directory names")],
          ["AutoStart", bool("Start with the system")],
        ],
      },
      {
        title: "Directory cache",
        fields: [
          ["DirCacheEnable", bool("Cache directory listings")],
          ["DirCacheSize", text("Entries (1 to 150)", { numeric: true, check: checks.cacheSize })],
          ["DirCacheTime", text("Maximum age (seconds, at least 5)", { numeric: true,
            check: checks.cacheTime })],
        ],
      },
      {
        title: "Web console",
        fields: [
          ["Console", bool("Web console")],
          ["ConsoleAddress", text("Address (loopback)", { check: checks.required })],
          ["ConsolePort", text("Port", { numeric: true, check: checks.port })],
        ],
      },
    ],
  },
  "ip-access": {
    title: "IP-Access Setup",
    groups: [
      {
        title: "Rules, tried in order: the first whose mask matches decides",
        fields: [["IP-ACCESS", { type: "rules", label: "Rules", key: "IP<n>", check: checkRules, doc: CONFIG }]],
      },
    ],
  },
  logging: {
    title: "Logging Setup",
    groups: [
      {
        title: "Log file",
        fields: [
          ["Logging", bool("Write a log file")],
          ["Logfile", text("Log file")],
          ["LogFileRotation", { type: "select", label: "New file every",
            options: ["None", "Daily", "Weekly", "Monthly", "Yearly"], doc: CONFIG }],
          ["LogIPDontLog", text("Addresses not logged (masks, comma-separated)")],
          ["TransferLog", text("Transfer log (xferlog format)")],
        ],
      },
      {
        title: "Categories on the screen",
        fields: LOG_CATEGORIES.map(([label, screen]) => [screen, bool(label)]),
      },
      {
        title: "Categories in the log file",
        fields: LOG_CATEGORIES.map(([label, , file]) => [file, bool(label)]),
      },
      {
        title: "IP log and log window",
        fields: [
          ["IPLogInterval", text("IP log every (minutes, 0: off)", { numeric: true,
            check: checks.interval, key: "IPLog" })],
          ["IPLogFile", text("IP log file", { key: "IPLog" })],
          ["LogFont", text("Log window font", { check: checks.font })],
        ],
      },
    ],
  },
  users: { title: "Users Setup", accounts: true, groups: [] },
  groups: { title: "Groups Setup", accounts: true, groups: [] },
  messages: {
    title: "Messages Setup",
    groups: [
      {
        title: "Sign-on and sign-off messages per IP home",
        fields: [["SIGNONOFF", { type: "messages", label: "Message files", key: "MessageFiles<n>",
          check: checkMessages, doc: CONFIG }]],
      },
    ],
  },
};
