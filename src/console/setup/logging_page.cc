#include "console/setup/logging_page.h"

#include <span>
#include <string>
#include <string_view>

#include "config/global_keys.h"
#include "util/number_scan.h"
#include "util/trim.h"

namespace tovrik::logging_page {

namespace {

using nlohmann::json;

// Shown and accepted in the rotation field; the file spells daily "Dayly".
constexpr std::string_view kRotationFields[] = {"None", "Daily", "Weekly", "Monthly", "Yearly"};
constexpr LogRotation kRotations[] = {LogRotation::kNone, LogRotation::kDaily, LogRotation::kWeekly,
                                      LogRotation::kMonthly, LogRotation::kYearly};
constexpr std::string_view kTextKeys[] = {"Logging", "Logfile", "LogFileRotation", "LogIPDontLog",
                                          "IPLog",   "LogFont", "TransferLog"};

std::string_view RotationField(LogRotation rotation) {
  for (size_t i = 0; i < std::size(kRotations); ++i)
    if (kRotations[i] == rotation) return kRotationFields[i];
  return "None";
}

std::string Raw(const IniDocument& doc, std::string_view key) {
  return std::string(doc.Find(kGlobalSection, key).value_or(""));
}

// The settings as the page shows them: paths as written in the file rather
// than in the form the log works on.
LogSettings ShownSettings(IniFile& file, const IniDocument& doc) {
  LogSettings s = ReadLogSettings(file);
  s.log_file_name = Raw(doc, "Logfile").substr(0, LogSettings::kMaxTextLength);
  std::string ip_log = Raw(doc, "IPLog");
  s.ip_log = ip_log.empty() ? IpLogSetting{} : ParseIpLogSetting(ip_log);
  return s;
}

json Values(const LogSettings& s, const std::string& transfer_log) {
  json values = {
      {"Logging", s.logging_on},
      {"Logfile", s.log_file_name},
      {"LogFileRotation", RotationField(s.rotation)},
      {"LogIPDontLog", s.no_log_addresses},
      {"IPLogInterval", std::to_string(s.ip_log.on ? s.ip_log.interval_minutes : 0)},
      {"IPLogFile", s.ip_log.file},
      {"LogFont", FormatLogFont(s.font)},
      {"TransferLog", transfer_log},
  };
  for (size_t i = 0; i < kLogCategoryCount; ++i) {
    values[std::string(kLogCategories[i].screen_key)] = s.screen[i];
    values[std::string(kLogCategories[i].file_key)] = s.file[i];
  }
  return values;
}

std::string KeyOf(const std::string& field) {
  return field == "IPLogInterval" || field == "IPLogFile" ? "IPLog" : field;
}

bool IsSingleLine(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string LineField(FormReader& form, std::string_view field) {
  std::string text = form.Text(field);
  if (!IsSingleLine(text)) form.Fail(field, "must be one line");
  return text;
}

struct LoggingForm {
  LogSettings settings;
  std::string transfer_log;
};

LoggingForm ParseForm(FormReader& form) {
  LoggingForm out;
  LogSettings& s = out.settings;
  s.logging_on = form.Bool("Logging");
  s.log_file_name = std::string(TrimBlanks(LineField(form, "Logfile")));
  std::string rotation = form.Text("LogFileRotation");
  s.rotation = LogRotation::kNone;
  bool known = false;
  for (size_t i = 0; i < std::size(kRotations); ++i) {
    if (rotation == kRotationFields[i]) {
      s.rotation = kRotations[i];
      known = true;
    }
  }
  if (!known) form.Fail("LogFileRotation", "None, Daily, Weekly, Monthly or Yearly");
  s.no_log_addresses = std::string(TrimBlanks(LineField(form, "LogIPDontLog")));
  for (size_t i = 0; i < kLogCategoryCount; ++i) {
    s.screen[i] = form.Bool(kLogCategories[i].screen_key);
    s.file[i] = form.Bool(kLogCategories[i].file_key);
  }
  std::string interval = form.Text("IPLogInterval");
  std::optional<int32_t> minutes = ParseInt(TrimBlanks(interval));
  if (!minutes) form.Fail("IPLogInterval", "not a number of minutes (0 turns the IP log off)");
  s.ip_log.interval_minutes = minutes.value_or(0);
  s.ip_log.file = LineField(form, "IPLogFile");
  s.ip_log.on = true;  // normalising turns it off for interval 0 or no file
  s.ip_log = NormalisedIpLogSetting(s.ip_log);
  std::string font = LineField(form, "LogFont");
  if (std::optional<LogFontSpec> spec = ParseLogFont(font)) {
    s.font = *spec;
  } else {
    form.Fail("LogFont",
              "six numbers and a face name: height,weight,italic,underline,"
              "strikeout,charset,face");
  }
  out.transfer_log = std::string(TrimBlanks(LineField(form, "TransferLog")));
  return out;
}

}  // namespace

std::vector<SetupKeyRef> EditedKeys() {
  std::vector<SetupKeyRef> keys;
  for (std::string_view key : kTextKeys)
    keys.push_back({std::string(kGlobalSection), std::string(key)});
  for (const LogCategory& c : kLogCategories) {
    keys.push_back({std::string(kGlobalSection), std::string(c.screen_key)});
    keys.push_back({std::string(kGlobalSection), std::string(c.file_key)});
  }
  return keys;
}

json Load(IniFile& file) {
  std::shared_ptr<const IniDocument> doc = file.Snapshot();
  json values = Values(ShownSettings(file, *doc), Raw(*doc, "TransferLog"));
  static const json defaults = Values(LogSettings{}, "");
  json info = json::object();
  for (const auto& [field, value] : values.items()) {
    std::string key = KeyOf(field);
    info[field] = {{"section", kGlobalSection},
                   {"key", key},
                   {"present", doc->Find(kGlobalSection, key).has_value()},
                   {"default", defaults[field]},
                   {"restart", key == "TransferLog"}};
  }
  return {{"page", "logging"},
          {"values", values},
          {"info", info},
          {"base", SetupBase(*doc, EditedKeys())}};
}

ConsoleAnswer Save(IniFile& file, const json& body, const LoggingPageEffects& effects) {
  std::shared_ptr<const IniDocument> doc = file.Snapshot();
  SaveRequest request;
  ConsoleAnswer refusal;
  if (!ReadSaveRequest(body, &request, &refusal)) return refusal;
  const json& values = *request.values;
  const json& base = *request.base;
  std::vector<std::string> changed = ChangedSinceLoaded(*doc, base, EditedKeys());
  if (!changed.empty()) return ChangedOnDiskAnswer(changed);

  FormReader form(values);
  LoggingForm parsed = ParseForm(form);
  if (form.error()) return FieldErrorAnswer(*form.error());

  std::string old_transfer_log = Raw(*doc, "TransferLog");
  if (!WriteLogSettings(file, parsed.settings)) {
    return SetupJson(500, {{"error", "the configuration file could not be written"}});
  }
  // Kept in its written form unless it changed: it is read at start-up only.
  if (parsed.transfer_log != TrimBlanks(old_transfer_log)) {
    IniEdit edit = parsed.transfer_log.empty()
                       ? IniEdit::DeleteKey(kGlobalSection, "TransferLog")
                       : IniEdit::Set(kGlobalSection, "TransferLog", parsed.transfer_log);
    if (!file.Apply(std::span<const IniEdit>(&edit, 1))) {
      return SetupJson(500, {{"error", "the configuration file could not be written"}});
    }
  }
  if (effects.apply_log_settings) effects.apply_log_settings(parsed.settings);
  return SetupJson(200, {{"ok", true}});
}

}  // namespace tovrik::logging_page
