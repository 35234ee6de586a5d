/*
 * Converts the log's configuration between the GLOBAL section of the INI file and a LogSettings
 * value. ReadLogSettings reads each key through small helpers that fix the section, the switch
 * rule and the path form. TrimmedLogSettings cleans dialog input, and WriteLogSettings turns a
 * value back into one batch of edits applied at once.
 */
#include "log/log_settings.h"

#include <vector>

#include "config/global_keys.h"
#include "config/ini_values.h"
#include "platform/files/config_path.h"
#include "util/trim.h"

namespace tovrik {

namespace {

// Text keys are read with room for one character beyond kMaxTextLength, so the limit is 511 + 1 =
// 512.
constexpr size_t kTextReadSize = LogSettings::kMaxTextLength + 1;

bool ReadSwitch(IniFile& ini, std::string_view key, bool def) {
  return ReadBool(ini, kGlobalSection, key, def, BoolRule::kTrueWordsOnly);
}

std::string ReadPath(IniFile& ini, std::string_view key) {
  return platform::ConfigPathToWindows(ini.ReadString(kGlobalSection, key, "", kTextReadSize));
}

IpLogSetting ReadIpLog(IniFile& ini) {
  std::string value = ini.ReadString(kGlobalSection, "IPLog");
  // A missing or empty IPLog keeps the default-constructed setting instead of parsing an empty
  // text.
  if (value.empty()) return {};
  IpLogSetting setting = ParseIpLogSetting(value);
  setting.file = platform::ConfigPathToWindows(setting.file);
  return setting;
}

const char* OnOff(bool on) {
  return on ? "ON" : "OFF";
}

// An empty value removes the key rather than storing an empty one, so a cleared field reads back
// as missing.
IniEdit SetOrDelete(std::string_view key, std::string_view value) {
  return value.empty() ? IniEdit::DeleteKey(kGlobalSection, key)
                       : IniEdit::Set(kGlobalSection, key, value);
}

}  // namespace

LogSettings LogSettings::NothingOn() {
  LogSettings s;
  // Every switch is cleared here, unlike the defaults that a plain LogSettings starts with.
  s.logging_on = false;
  s.screen.fill(false);
  s.file.fill(false);
  return s;
}

LogSettings ReadLogSettings(IniFile& ini) {
  LogSettings s;
  s.logging_on = ReadSwitch(ini, "Logging", true);
  s.log_file_name = ReadPath(ini, "Logfile");
  s.rotation =
      ParseLogRotation(ini.ReadString(kGlobalSection, "LogFileRotation", "", kValueReadSize));
  s.no_log_addresses = ini.ReadString(kGlobalSection, "LogIPDontLog", "", kTextReadSize);
  for (size_t i = 0; i < kLogCategoryCount; ++i) {
    s.screen[i] = ReadSwitch(ini, kLogCategories[i].screen_key, kLogCategories[i].screen_default);
    s.file[i] = ReadSwitch(ini, kLogCategories[i].file_key, kLogCategories[i].file_default);
  }
  s.ip_log = ReadIpLog(ini);
  // LogFont is parsed by the shared global-key reader, which fills a whole GlobalSettings; only
  // its log_font is kept.
  GlobalSettings globals;
  ReadGlobalKey(ini, "LogFont", &globals);
  s.font = std::move(globals.log_font);
  return s;
}

LogSettings TrimmedLogSettings(LogSettings settings) {
  settings.log_file_name =
      platform::ConfigPathToWindows(std::string(TrimBlanks(settings.log_file_name)));
  settings.no_log_addresses = std::string(TrimBlanks(settings.no_log_addresses));
  settings.ip_log = NormalisedIpLogSetting(std::move(settings.ip_log));
  settings.ip_log.file = platform::ConfigPathToWindows(settings.ip_log.file);
  return settings;
}

bool WriteLogSettings(IniFile& ini, const LogSettings& s) {
  // Every key goes into one edit list and one Apply. The category switches follow the fixed keys,
  // two per category, in kLogCategories order.
  std::vector<IniEdit> edits = {
      SetOrDelete("Logfile", s.log_file_name),
      IniEdit::Set(kGlobalSection, "Logging", OnOff(s.logging_on)),
      SetOrDelete("LogIPDontLog", s.no_log_addresses),
      SetOrDelete("LogFileRotation", LogRotationName(s.rotation)),
  };
  for (size_t i = 0; i < kLogCategoryCount; ++i) {
    edits.push_back(IniEdit::Set(kGlobalSection, kLogCategories[i].screen_key, OnOff(s.screen[i])));
    edits.push_back(IniEdit::Set(kGlobalSection, kLogCategories[i].file_key, OnOff(s.file[i])));
  }
  edits.push_back(IniEdit::Set(kGlobalSection, "IPLog", FormatIpLogSetting(s.ip_log)));
  edits.push_back(IniEdit::Set(kGlobalSection, "LogFont", FormatLogFont(s.font)));
  return ini.Apply(edits);
}

}  // namespace tovrik
