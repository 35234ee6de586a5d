#include "config/version_number.h"

#include <array>

#include "config/global_keys.h"
#include "config/ini_values.h"

namespace tovrik {

namespace {

// The length of the "%d" number at the start of `text` (0 when none).
size_t NumberLength(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i == digits ? 0 : i;
}

}  // namespace

int64_t ParseVersionNumber(std::string_view text) {
  constexpr std::array<int64_t, 4> kWeights = {1000000, 10000, 100, 1};
  int64_t folded = 0;
  for (size_t part = 0; part < kWeights.size(); ++part) {
    if (part > 0) {
      if (text.empty() || text.front() != '.') break;
      text.remove_prefix(1);
    }
    std::optional<int32_t> value = ParseInt(text);
    if (!value) break;
    folded += *value * kWeights[part];
    text.remove_prefix(NumberLength(text));
  }
  return folded;
}

int64_t ReadVersionNumber(IniFile& file) {
  GlobalSettings settings;
  ReadGlobalKey(file, "Version", &settings);
  return settings.version_number();
}

}  // namespace tovrik
