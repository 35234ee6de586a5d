// The sign-on/sign-off message table: which message files greet the clients
// of each server address and see them off, from section SIGNONOFF, and the
// two caches (sign-on, sign-off) of the lines read from those files.
//
// Section SIGNONOFF holds MessageFiles1, MessageFiles2, ... each
// "home|sign-on file|sign-off file": the number N of an IP home (its key
// IP<N> in IP-HOMES), or -1 for every server address; either file may be
// empty. An entry is keyed by the home's address text ("10.0.0.1"), or by
// kAllIpHomesKey. Where two values name the same key, the first one wins.
//
// The account store decides which file a server address gets (a client-check
// plugin may answer instead of ChooseMessageFile, the store's built-in
// answer), so GetMessageLines asks the store and caches what it read for
// kMessageCacheMs per address; a changed file is seen at most that much
// later. An address without a file of its own gets the lines of the
// all-addresses entry.
//
// Ownership: the process-wide table lives for the process; Load() runs at
// start-up and at every settings reload and empties both caches. Main thread
// only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/query_env.h"
#include "config/ini_document.h"
#include "config/ini_file.h"

namespace tovrik {

inline constexpr std::string_view kSignOnOffSection = "SIGNONOFF";
inline constexpr std::string_view kMessageFilesPrefix = "MessageFiles";
inline constexpr std::string_view kAllIpHomesKey = "<<All IP homes>>";
inline constexpr int64_t kMessageCacheMs = 900 * 1000;

class SignOnOffTable {
 public:
  // Empties the table and both caches, then reads SIGNONOFF and IP-HOMES.
  void Load(IniFile& file);
  void Load(const IniDocument& doc);
  // Back to the state before the first Load: no table at all.
  void Clear();
  bool loaded() const { return loaded_; }

  // The file of `kind` for server address `host_ip` (0: the all-addresses
  // entry), in the Windows form; nothing before Load, without an entry, or
  // when the entry's file of that kind is empty.
  std::optional<std::string> Choose(MessageFileKind kind, uint32_t host_ip) const;

  // The lines of the sign-on or sign-off file the account store names for
  // `host_ip`, through the cache of `kind`.
  std::vector<std::string> GetMessageLines(MessageFileKind kind, uint32_t host_ip);

 private:
  struct Files {
    std::string sign_on;
    std::string sign_off;
  };
  struct CachedLines {
    std::vector<std::string> lines;
    bool no_own_entry = false;  // the store named no file for this address
    int64_t expires_ms = 0;
  };
  using Cache = std::map<uint32_t, CachedLines>;

  Cache& CacheOf(MessageFileKind kind) { return kind == MessageFileKind::kSignOn ? on_ : off_; }
  void Store(Cache& cache, uint32_t host_ip, std::vector<std::string> lines, bool no_own_entry);

  bool loaded_ = false;
  std::map<std::string, Files, std::less<>> entries_;
  Cache on_;
  Cache off_;
};

// The table of the process.
SignOnOffTable& ProcessSignOnOffTable();

// ProcessSignOnOffTable().Load(file): the application's start-up and reload
// step.
void LoadSignOnOffTable(IniFile& file);

// The account store's built-in answer to TVRK_SignOnMes and TVRK_SignOffMes
// (a MessageFileChooser): the process table's Choose.
std::optional<std::string> ChooseMessageFile(MessageFileKind kind, uint32_t host_ip);

// The process table's GetMessageLines.
std::vector<std::string> GetMessageLines(MessageFileKind kind, uint32_t host_ip);

}  // namespace tovrik
