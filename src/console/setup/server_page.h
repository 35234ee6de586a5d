// The FTP-Server setup page (command 300): the listening settings, the user
// and speed limits, message and link files, the upload mode, anti-hammer,
// the server-wide switches, the ratio-free masks, the directory cache and
// the console's own keys.
//
// A save parses every field first; one that does not parse applies nothing
// and the answer names it. Then it writes and applies in this order: the
// server's own keys (user limit, files, upload mode, anti-hammer), the port
// and IP homes (through the server, which rebuilds its listeners), the
// speed limit, Security, CheckAnonPass, DeletePartialUploads,
// BlockFTPBounceAttack, EncryptPasswords, BlockAntiTimeOut, AutoStart,
// LowerCaseFileDir, the RATIOS list, the directory cache keys and the
// console keys; finally the account store is reloaded. CheckAnonPass,
// AutoStart, LowerCaseFileDir and Security are written only when they
// changed, so their hand-written form survives a save.
//
// Main thread (it reads and writes the configuration file).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/global_settings.h"
#include "config/ini_file.h"
#include "console/console_request.h"
#include "console/setup/setup_form.h"
#include "server/ip_home.h"

namespace tovrik {

// What a save changes in the running process. An empty slot is skipped
// (the file is still written), so the page works without a server.
struct ServerPageEffects {
  // Writes PortNr, IP-HOMES and ListenToIPHomesOnly and rebuilds the
  // listeners. Unset: the page writes the three itself.
  std::function<void(const std::vector<RIPHomeStr>& homes, bool homes_only, uint16_t port)>
      update_server;
  // Re-reads the server's own keys (user limit, anti-hammer, files).
  std::function<void()> reread_server;
  // The switches and the speed limit of `settings` into the process.
  std::function<void(const GlobalSettings& settings)> apply_switches;
  // Security turned off (account store destroyed, text 2019) or on.
  std::function<void(bool on)> set_security;
  std::function<void(bool on)> set_auto_start;
  std::function<void(DirCacheLimits limits)> configure_dir_cache;
  std::function<void()> reload_accounts;
};

namespace server_page {

inline constexpr int32_t kMaxSpeedLimit = 10000000;  // bytes per second
inline constexpr int32_t kMaxUserLimit = 999;
inline constexpr int32_t kMaxDirCacheSize = 150;
inline constexpr int32_t kMinDirCacheTime = 5;
inline constexpr int32_t kMaxDirCacheTime = 9999999;

// The keys a save writes: the ones a hand edit must not be lost in.
std::vector<SetupKeyRef> EditedKeys();

// {"page", "values": {field: value as shown}, "info": {field: {...}},
// "base": {...}}.
nlohmann::json Load(const IniDocument& doc);

// Body {"values": {...}, "base": {...}}: 200 {"ok": true}, 409 when a key
// changed on disk, 422 naming the first field that does not parse.
ConsoleAnswer Save(IniFile& file, const nlohmann::json& body, const ServerPageEffects& effects);

}  // namespace server_page

}  // namespace tovrik
