// The configuration side of the user information window's kill command:
// blocking the killed client's address and disabling its account.
//
// Blocking puts "D,<address>" first in the IP access rules of section
// IP-ACCESS and moves every rule down one key (IP1 becomes IP2, and so on,
// up to the first missing key); a section without rules also gets
// "A,*.*.*.*" as IP2, so that every other address stays allowed. Disabling
// sets Enable=NO in the account's section. Both go through the file's
// atomic replacement in one write; every other line stays as it was.
//
// Main thread (IniFile's rules).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/ini_document.h"
#include "config/ini_file.h"

namespace tovrik {

struct KillSettings {
  std::string address;  // the rule's address mask; blocked when `block`
  bool block = false;
  std::string user_name;  // disabled when `disable` and not empty
  bool disable = false;
};

// The edits `kill` makes to the configuration `doc`.
std::vector<IniEdit> KillEdits(const IniDocument& doc, const KillSettings& kill);

// Applies KillEdits to `file`. Returns whether anything was written (the
// account store then has to read its lists again); false as well when the
// write failed, the file then unchanged.
bool WriteKillSettings(IniFile& file, const KillSettings& kill);

}  // namespace tovrik
