// The few server-wide lists the account store keeps between queries, read
// from the configuration file at creation and again after every change of
// the file's settings: the IP homes, the global IP access rules, the
// ratio-free file masks, the addresses that are not logged, and the key that
// hides stored pass phrases.
//
// A plain value; the store owns its copy. Main thread only (reading uses the
// IniFile).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/ini_file.h"
#include "server/ip_home.h"

namespace tovrik {

struct SecurityLists {
  std::vector<RIPHomeStr> ip_homes;     // IP-HOMES, in key order
  std::vector<std::string> ip_access;   // IP-ACCESS IP1, IP2, ... as written
  std::vector<std::string> free_masks;  // RATIOS Free1, Free2, ... (Windows form)
  std::vector<std::string> no_log;      // LogIPDontLog entries, trimmed, none empty
  std::string passphrase_key;           // GLOBAL PassphraseKey
};

SecurityLists LoadSecurityLists(IniFile& file);

// The number N of the first IP home (in list order) whose address is
// `host_ip`; nothing when the client did not come in on an IP home.
std::optional<int> IpHomeNumber(const SecurityLists& lists, uint32_t host_ip);

}  // namespace tovrik
