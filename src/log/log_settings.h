// The log's configuration as a value: the GLOBAL keys Logging, Logfile,
// LogFileRotation, LogIPDontLog, IPLog, LogFont and the eighteen category
// switches, read and written through the INI access layer.
//
// Log switches read as true only for TRUE, YES, 1 or ON (any case): an
// unreadable value means off even where the default is on. They are written
// as ON/OFF. Physical paths (Logfile, the IPLog file) are held in the
// server's Windows form, so a POSIX path in the file reads as drive C.
//
// A plain value type; the readers follow the thread rules of IniFile (main
// thread only).
#pragma once

#include <string>

#include "config/global_settings.h"
#include "config/ini_file.h"
#include "log/ip_log_setting.h"
#include "log/log_category.h"
#include "log/log_rotation.h"

namespace tovrik {

struct LogSettings {
  static constexpr size_t kMaxTextLength = 511;

  bool logging_on = true;     // Logging: the operator wants a log file
  std::string log_file_name;  // Logfile, Windows form
  LogRotation rotation = LogRotation::kNone;
  std::string no_log_addresses;  // LogIPDontLog, applied by the account store
  LogSwitches screen = DefaultScreenSwitches();
  LogSwitches file = DefaultFileSwitches();
  IpLogSetting ip_log;  // its file in Windows form
  LogFontSpec font;     // LogFont, for the log window

  // What the log holds before the configuration has been read: no category
  // on, no log file, no IP log.
  static LogSettings NothingOn();

  bool operator==(const LogSettings&) const = default;
};

// The keys of GLOBAL, each missing or unreadable key leaving its default.
LogSettings ReadLogSettings(IniFile& ini);

// The setup dialog's texts as they are stored: blanks and tabs removed
// around the log file name, the no-log list and the IP log file, both paths
// in Windows form, and the IP log on only when its interval (clamped to
// 0..999) is above 0 and it has a file.
LogSettings TrimmedLogSettings(LogSettings settings);

// Writes every key in one replacement of the file: Logfile, LogIPDontLog and
// LogFileRotation are deleted when empty (None), IPLog is "0" when off.
// False when the write failed (the file keeps its old values).
bool WriteLogSettings(IniFile& ini, const LogSettings& settings);

}  // namespace tovrik
