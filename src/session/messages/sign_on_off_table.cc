/*
 * Keeps the process-wide sign-on/sign-off table and its two line caches. Load reads IP-HOMES and
 * the numbered MessageFiles values into entries keyed by address text or by the all-addresses key,
 * and Choose looks up an entry when the account store asks. GetMessageLines runs the other way
 * round: it asks the account store for a file name, reads that file, and caches the lines per
 * address for kMessageCacheMs. When the store names nothing for an address, it falls back to the
 * all-addresses answer under address 0.
 */
#include "session/messages/sign_on_off_table.h"

#include <cstdio>

#include "accounts/account_query.h"
#include "config/ini_values.h"
#include "config/numbered_list.h"
#include "platform/clock.h"
#include "platform/files/config_path.h"
#include "server/ip_home.h"
#include "session/messages/message_file_reader.h"

namespace tovrik {

namespace {

// Passed to ReadNumberedList as the size limit for each value.
constexpr size_t kValueSize = 512;  // values hold up to 511 characters

std::vector<RIPHomeStr> ReadIpHomes(const IniDocument& doc) {
  std::vector<RIPHomeStr> homes;
  for (const std::string& key : doc.KeyNames(kIpHomesSection))
    if (std::optional<RIPHomeStr> home = ParseIpHome(key, doc.Read(kIpHomesSection, key, "")))
      homes.push_back(std::move(*home));
  return homes;
}

// The table key of IP home `number`, or of every address for -1.
std::optional<std::string> EntryKey(int number, const std::vector<RIPHomeStr>& homes) {
  // A home number that is not in IP-HOMES gives nothing, and the caller drops the value.
  if (number == -1) return std::string(kAllIpHomesKey);
  for (const RIPHomeStr& home : homes)
    if (home.index == number) return home.address;
  return std::nullopt;
}

std::string AddressKey(uint32_t host_ip) {
  // Address 0 maps to the all-addresses key, so Choose(kind, 0) finds the -1 entry.
  if (host_ip == 0) return std::string(kAllIpHomesKey);
  char text[16];
  // The first octet is the most significant byte, printed as dotted decimal.
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", host_ip >> 24, (host_ip >> 16) & 0xFF,
                (host_ip >> 8) & 0xFF, host_ip & 0xFF);
  return text;
}

// The file the account store names for `host_ip`; nothing when it names none.
std::optional<std::string> AskStore(MessageFileKind kind, uint32_t host_ip) {
  AccountQuery query;
  query.Code = kind == MessageFileKind::kSignOn ? TVRK_SignOnMes : TVRK_SignOffMes;
  query.Result = 0;
  query.HostIp = host_ip;
  HandleAccountQuery(query);
  // A Result of 0 means the store named no file.
  if (query.Result == 0) return std::nullopt;
  return std::string(query.AuxText());
}

std::vector<std::string> ReadLines(const std::optional<std::string>& file) {
  if (!file) return {};
  // A file that cannot be read gives no lines, the same as no file.
  return ReadMessageFile(platform::ConfigPathToWindows(*file), kSignOnOffLineMax)
      .value_or(std::vector<std::string>());
}

int64_t NowMs() {
  return platform::ProcessClock().MonotonicMs();
}

}  // namespace

void SignOnOffTable::Load(IniFile& file) {
  Load(*file.Snapshot());
}

void SignOnOffTable::Load(const IniDocument& doc) {
  // The table counts as loaded even when SIGNONOFF is missing or empty.
  Clear();
  loaded_ = true;
  const std::vector<RIPHomeStr> homes = ReadIpHomes(doc);
  for (const std::string& value : ReadNumberedList(doc, kSignOnOffSection, kMessageFilesPrefix,
                                                   ListEnd::kMissingOrEmpty, kValueSize)) {
    const size_t first = value.find('|');
    const size_t second = first == std::string::npos ? first : value.find('|', first + 1);
    // A value with fewer than two '|' is skipped.
    if (second == std::string::npos) continue;
    // For "1|on.txt|off.txt", first is 1 and second is 8, giving sign-on "on.txt" and sign-off
    // "off.txt".
    Files files{value.substr(first + 1, second - first - 1), value.substr(second + 1)};
    if (files.sign_on.empty() && files.sign_off.empty()) continue;
    // A home number that does not parse drops the value.
    const std::optional<int32_t> number = ParseInt(std::string_view(value).substr(0, first));
    const std::optional<std::string> key = number ? EntryKey(*number, homes) : std::nullopt;
    if (!key) continue;
    files.sign_on = platform::ConfigPathToWindows(files.sign_on);
    files.sign_off = platform::ConfigPathToWindows(files.sign_off);
    // emplace does not replace an existing key, so the first value for an address wins.
    entries_.emplace(*key, std::move(files));
  }
}

void SignOnOffTable::Clear() {
  loaded_ = false;
  entries_.clear();
  on_.clear();
  off_.clear();
}

std::optional<std::string> SignOnOffTable::Choose(MessageFileKind kind, uint32_t host_ip) const {
  if (!loaded_) return std::nullopt;
  // Only an exact address entry matches; the fallback to all addresses happens in GetMessageLines,
  // not here.
  auto it = entries_.find(AddressKey(host_ip));
  if (it == entries_.end()) return std::nullopt;
  const std::string& file =
      kind == MessageFileKind::kSignOn ? it->second.sign_on : it->second.sign_off;
  if (file.empty()) return std::nullopt;
  return file;
}

std::vector<std::string> SignOnOffTable::GetMessageLines(MessageFileKind kind, uint32_t host_ip) {
  Cache& cache = CacheOf(kind);
  const int64_t now = NowMs();
  // Expired entries are removed on every call, before any lookup.
  std::erase_if(cache, [now](const auto& entry) { return entry.second.expires_ms <= now; });
  const auto all = cache.find(0);
  if (auto it = cache.find(host_ip); it != cache.end()) {
    // The address's own lines are returned even when they are empty, for example when the file was
    // unreadable.
    if (!it->second.no_own_entry) return it->second.lines;
    // For an address known to have no file of its own, cached all-addresses lines are used; if
    // there are none, the store is asked again.
    if (all != cache.end()) return all->second.lines;
  }
  uint32_t address = host_ip;
  std::optional<std::string> file = AskStore(kind, address);
  // For a nonzero address the store named nothing for, that fact is cached first, then the
  // all-addresses lines are used, either from the cache or by asking for address 0.
  if (!file && address != 0) {
    Store(cache, address, {}, true);
    if (all != cache.end()) return all->second.lines;
    address = 0;
    file = AskStore(kind, address);
  }
  std::vector<std::string> lines = ReadLines(file);
  // The lines are cached under `address`, which is 0 after the fallback; empty results are cached
  // too, so a missing file is not retried until the entry expires.
  Store(cache, address, lines, false);
  return lines;
}

void SignOnOffTable::Store(Cache& cache, uint32_t host_ip, std::vector<std::string> lines,
                           bool no_own_entry) {
  // The entry expires 900 000 ms after now.
  cache[host_ip] = CachedLines{std::move(lines), no_own_entry, NowMs() + kMessageCacheMs};
}

SignOnOffTable& ProcessSignOnOffTable() {
  // A function-local static, built on the first call and kept for the life of the process.
  static SignOnOffTable table;
  return table;
}

void LoadSignOnOffTable(IniFile& file) {
  ProcessSignOnOffTable().Load(file);
}

std::optional<std::string> ChooseMessageFile(MessageFileKind kind, uint32_t host_ip) {
  return ProcessSignOnOffTable().Choose(kind, host_ip);
}

std::vector<std::string> GetMessageLines(MessageFileKind kind, uint32_t host_ip) {
  return ProcessSignOnOffTable().GetMessageLines(kind, host_ip);
}

}  // namespace tovrik
