// The Logging setup page (command 305): the screen and file switch of each
// log category, the log file and its rotation, the addresses whose
// connections are not logged, the IP log and its interval, the log window's
// font and the transfer log.
//
// A save writes the log's keys as the log's own setup writes them: the
// texts trimmed of blanks and tabs, Logfile, LogIPDontLog and
// LogFileRotation deleted when empty (no rotation), the switches as ON/OFF,
// IPLog "%d,%s" with the interval clamped to 0..999 and "0" when off. Paths
// are written as typed (POSIX form). The running log then takes the new
// settings; TransferLog is read at start-up only, so a change shows at the
// next start.
//
// Main thread (it reads and writes the configuration file).
#pragma once

#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ini_file.h"
#include "console/console_request.h"
#include "console/setup/setup_form.h"
#include "log/log_settings.h"

namespace tovrik {

struct LoggingPageEffects {
  // The running log takes `settings` (paths as written in the file).
  std::function<void(const LogSettings& settings)> apply_log_settings;
};

namespace logging_page {

// The keys a save writes.
std::vector<SetupKeyRef> EditedKeys();

// {"page", "values": {field: value}, "info": {field: {...}}, "base": {...}};
// the fields are the keys' names, the IP log split into IPLogInterval and
// IPLogFile.
nlohmann::json Load(IniFile& file);

// Body {"values": {...}, "base": {...}}: 200 {"ok": true}, 409 when a key
// changed on disk, 422 naming the first field that does not parse.
ConsoleAnswer Save(IniFile& file, const nlohmann::json& body, const LoggingPageEffects& effects);

}  // namespace logging_page

}  // namespace tovrik
