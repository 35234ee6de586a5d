#include "accounts/security_lists.h"

#include "config/global_keys.h"
#include "config/numbered_list.h"
#include "platform/files/config_path.h"
#include "util/ip_address.h"
#include "util/trim.h"

namespace tovrik {

namespace {

constexpr size_t kRuleSize = 255;  // IP-ACCESS values and the no-log list

std::vector<RIPHomeStr> LoadIpHomes(const IniDocument& doc) {
  std::vector<RIPHomeStr> homes;
  for (const std::string& key : doc.KeyNames(kIpHomesSection)) {
    std::optional<RIPHomeStr> home = ParseIpHome(key, doc.Read(kIpHomesSection, key, ""));
    if (home) homes.push_back(std::move(*home));
  }
  return homes;
}

// Masks written in POSIX form ("/pub/*") mean the same as rule paths do.
std::vector<std::string> LoadFreeMasks(const IniDocument& doc) {
  std::vector<std::string> masks = ReadNumberedList(doc, "RATIOS", "Free", ListEnd::kMissing);
  for (std::string& mask : masks) mask = platform::ConfigRulePathToWindows(mask);
  return masks;
}

std::vector<std::string> LoadNoLogList(const IniDocument& doc) {
  const std::string text = doc.Read("GLOBAL", "LogIPDontLog", "", kRuleSize);
  std::vector<std::string> entries;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string_view entry = TrimBlanks(std::string_view(text).substr(start, comma - start));
    if (!entry.empty()) entries.emplace_back(entry);
    start = comma + 1;
  }
  return entries;
}

}  // namespace

SecurityLists LoadSecurityLists(IniFile& file) {
  const std::shared_ptr<const IniDocument> doc = file.Snapshot();
  SecurityLists lists;
  lists.ip_homes = LoadIpHomes(*doc);
  lists.ip_access = ReadNumberedList(*doc, "IP-ACCESS", "IP", ListEnd::kMissingOrEmpty, kRuleSize);
  lists.free_masks = LoadFreeMasks(*doc);
  lists.no_log = LoadNoLogList(*doc);
  GlobalSettings globals;
  ReadGlobalKey(*doc, "PassphraseKey", &globals);
  lists.passphrase_key = std::move(globals.passphrase_key);
  return lists;
}

std::optional<int> IpHomeNumber(const SecurityLists& lists, uint32_t host_ip) {
  for (const RIPHomeStr& home : lists.ip_homes)
    // IPv6 homes have no 32-bit value; they never stand for one.
    if (home.address_value == host_ip && !LooksLikeIpv6(home.address)) return home.index;
  return std::nullopt;
}

}  // namespace tovrik
