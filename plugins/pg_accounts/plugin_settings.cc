#include "plugin_settings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "util/ascii_case.h"
#include "util/trim.h"

namespace tovrik::pg_accounts {

namespace {

constexpr std::string_view kSection = "EXTERNAL";

void ReadNumber(const std::string& value, int low, int high, int* out) {
  char* end = nullptr;
  const long number = std::strtol(value.c_str(), &end, 10);
  if (end == value.c_str() || *end != '\0') return;
  *out = static_cast<int>(std::clamp<long>(number, low, high));
}

void Apply(std::string_view key, const std::string& value, PluginSettings* settings) {
  if (EqualsIgnoringCase(key, "PgAccountsConnect")) settings->connect = value;
  if (EqualsIgnoringCase(key, "PgAccountsTimeout"))
    ReadNumber(value, 50, 60000, &settings->timeout_ms);
  if (EqualsIgnoringCase(key, "PgAccountsRetry"))
    ReadNumber(value, 0, 3600, &settings->retry_seconds);
  if (EqualsIgnoringCase(key, "PgAccountsCache"))
    ReadNumber(value, 0, 3600, &settings->cache_seconds);
}

// A set value that is not one of the true words.
bool IsFalse(std::string_view value) {
  if (value.empty()) return false;
  for (std::string_view word : {"TRUE", "YES", "1", "ON"})
    if (EqualsIgnoringCase(value, word)) return false;
  return true;
}

// The user of a "USER=name" section, in lower case; empty for any other
// section.
std::string SectionUser(std::string_view section) {
  constexpr std::string_view kUserPrefix = "USER=";
  if (!StartsWithIgnoringCase(section, kUserPrefix)) return "";
  return FoldCase(TrimBlanks(section.substr(kUserPrefix.size())));
}

}  // namespace

PluginSettings ParsePluginSettings(const std::string& ini_text) {
  PluginSettings settings;
  std::istringstream in(ini_text);
  bool in_section = false;
  std::string user;
  for (std::string raw; std::getline(in, raw);) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string_view line = TrimBlanks(raw);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      const std::string_view name =
          close == std::string_view::npos ? "" : TrimBlanks(line.substr(1, close - 1));
      in_section = EqualsIgnoringCase(name, kSection);
      user = SectionUser(name);
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = TrimBlanks(line.substr(0, equals));
    const std::string_view value = TrimBlanks(line.substr(equals + 1));
    if (in_section) Apply(key, std::string(value), &settings);
    if (!user.empty() && EqualsIgnoringCase(key, "Enable") && IsFalse(value))
      settings.disabled_users.insert(user);
  }
  return settings;
}

PluginSettings ReadPluginSettings(const std::string& ini_path) {
  std::ifstream file(ini_path);
  std::stringstream text;
  text << file.rdbuf();
  return ParsePluginSettings(text.str());
}

}  // namespace tovrik::pg_accounts
