// The IP-Access setup page (command 301): the ordered rules of section
// IP-ACCESS, each "A,<mask>" (allow) or "D,<mask>" (deny), tried in order
// by every new connection. A save writes them renumbered from IP1 without
// gaps and has the account store read them again, so the next connection
// is judged by the new rules.
//
// A rule that is not "A," or "D," followed by a mask is refused. A mask with
// a letter from its second character on is a host-name mask: once one is
// evaluated, every connection waits for a reverse lookup, so the page flags
// such rules.
//
// Main thread (it reads and writes the configuration file).
#pragma once

#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "config/ini_file.h"
#include "console/console_request.h"

namespace tovrik {

struct IpAccessPageEffects {
  // The account store reads its rule lists again.
  std::function<void()> reload_accounts;
};

namespace ip_access_page {

// Whether `mask` is compared with the client's host name rather than its
// address: it holds a letter from its second character on.
bool IsHostNameMask(std::string_view mask);

// {"page", "values": {"IP-ACCESS": [...]}, "info": {...}, "base": {...}};
// info["IP-ACCESS"]["host_names"] lists, per rule, whether its mask is a
// host-name mask.
nlohmann::json Load(const IniDocument& doc);

// Body {"values": {"IP-ACCESS": ["A,mask", ...]}, "base": {...}}: 200
// {"ok": true, "host_names": [...]}, 409 when the rules changed on disk,
// 422 naming the first malformed rule.
ConsoleAnswer Save(IniFile& file, const nlohmann::json& body, const IpAccessPageEffects& effects);

}  // namespace ip_access_page

}  // namespace tovrik
