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

}  // namespace

PluginSettings ParsePluginSettings(const std::string& ini_text) {
  PluginSettings settings;
  std::istringstream in(ini_text);
  bool in_section = false;
  for (std::string raw; std::getline(in, raw);) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string_view line = TrimBlanks(raw);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      in_section = close != std::string_view::npos &&
                   EqualsIgnoringCase(TrimBlanks(line.substr(1, close - 1)), kSection);
      continue;
    }
    const size_t equals = line.find('=');
    if (!in_section || equals == std::string_view::npos) continue;
    Apply(TrimBlanks(line.substr(0, equals)), std::string(TrimBlanks(line.substr(equals + 1))),
          &settings);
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
