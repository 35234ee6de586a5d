#!/usr/bin/env python3
"""Writes packaging/man/tovrik.ini.5 from the key tables of
docs/configuration.md, so that the manual page says what the reference says.
A unit test (tests/unit/app/man_page_keys_test.cc) checks the page against
the server's GLOBAL key table and the account keys; run this script after
changing the reference:  scripts/gen-tovrik-ini-man.py
"""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
SOURCE = ROOT / "docs" / "configuration.md"
TARGET = ROOT / "packaging" / "man" / "tovrik.ini.5"


def inline(text):
    """Markdown inline text to roff."""
    text = text.replace("\\|", "|").replace("\\", "\\e")
    codes = []

    def keep(m):
        codes.append("\\fB" + m.group(1).replace("-", "\\-") + "\\fR")
        return f"\0{len(codes) - 1}\0"

    text = re.sub(r"`([^`]+)`", keep, text)
    text = re.sub(r"\[([^\]]+)\]\([^)]+\)", r"\1", text)
    text = re.sub(r"\*\*([^*]+)\*\*", r"\\fB\1\\fR", text)
    text = re.sub(r"\*([^*]+)\*", r"\\fI\1\\fR", text)
    return re.sub("\0(\\d+)\0", lambda m: codes[int(m.group(1))], text)


def line(text):
    text = inline(text)
    return ("\\&" + text) if text.startswith((".", "'")) else text


def cells(row):
    return [c.strip() for c in re.split(r"(?<!\\)\|", row.strip())[1:-1]]


def tables(lines):
    """(section, subsection, header cells, rows) of every table: the "##" and
    "###" headings above it."""
    section, heading, i = "", "", 0
    while i < len(lines):
        if lines[i].startswith("## "):
            section, heading = lines[i][3:].strip(), ""
        elif lines[i].startswith("### "):
            heading = lines[i][4:].strip()
        if lines[i].startswith("|") and i + 1 < len(lines) and lines[i + 1].startswith("|---"):
            header = cells(lines[i])
            rows = []
            i += 2
            while i < len(lines) and lines[i].startswith("|"):
                rows.append(cells(lines[i]))
                i += 1
            yield section, heading, header, rows
            continue
        i += 1


def key_entries(header, rows):
    out = []
    for row in rows:
        keys = re.findall(r"`([^`]+)`", row[0])
        out.append(".TP")
        out.append(".B " + ", ".join(k.replace("-", "\\-") for k in keys))
        parts = []
        for name, value in zip(header[1:], row[1:]):
            if name in ("Meaning",):
                continue
            parts.append(f"{name}: {value}.")
        meaning = dict(zip(header, row)).get("Meaning", "")
        out.append(line(" ".join(p.rstrip(".") + "." for p in parts)))
        if meaning:
            out.append(".br")
            out.append(line(meaning))
    return out


def main():
    lines = SOURCE.read_text().splitlines()
    out = [
        '.TH TOVRIK.INI 5 "" "Tovrik" "File Formats"',
        ".SH NAME",
        "tovrik.ini \\- configuration file of the Tovrik FTP server",
        ".SH DESCRIPTION",
        "The server reads its settings, accounts and rules from one INI file,",
        "by default TOVRIK.INI beside the program; the Debian package uses",
        ".IR /etc/tovrik/TOVRIK.INI .",
        "Sections start with",
        ".BR [NAME] ,",
        "settings are",
        ".B Key=Value",
        "lines; section and key names ignore letter case; lines starting with",
        '";" or "#" are comments. The server writes the file itself (window state,',
        "changed passwords, quotas, credit), so it is no package conffile.",
        "Check a file with",
        '.BR "tovrik \\-\\-check\\-config FILE" .',
        "This page is generated from the reference docs/configuration.md.",
    ]
    last_section = None
    for section, heading, header, rows in tables(lines):
        if section != last_section and header[0] != "Section":
            out.append(".SH " + re.sub(r"[`\[\]]", "", section).upper())
            last_section = section
        if header[0] == "Key":
            if heading:
                out.append(".SS " + inline(heading))
            out += key_entries(header, rows)
        elif header[0] == "Category":
            out.append(".SS Log category switches (screen key, file key)")
            for row in rows:
                out += [".TP", ".B " + re.sub(r"`", "", row[1]) + ", " + re.sub(r"`", "", row[2]),
                        line(f"{row[0]}; default {row[3]}.")]
        elif header[0] == "Section":
            out.append(".SH OTHER SECTIONS")
            for row in rows:
                out += [".TP", ".B " + inline(row[0]), line(f"{row[1]}: {row[2]}")]
    out += [
        ".SH FILES",
        ".I /etc/tovrik/TOVRIK.INI",
        ".SH SEE ALSO",
        ".BR tovrik (8),",
        ".BR crypt (5),",
        ".BR fail2ban (1)",
    ]
    text = "\n".join(out) + "\n"
    if "--check" in sys.argv:
        return 0 if TARGET.exists() and TARGET.read_text() == text else 1
    TARGET.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
