/*
 * Folds dotted version text into one number that compares in version order, and reads the file's
 * Version key through the global settings reader.
 */
#include "config/version_number.h"

#include <array>

#include "config/global_keys.h"
#include "config/ini_values.h"
#include "util/number_scan.h"

namespace tovrik {

int64_t ParseVersionNumber(std::string_view text) {
  constexpr std::array<int64_t, 4> kWeights = {1000000, 10000, 100, 1};
  int64_t folded = 0;
  for (size_t part = 0; part < kWeights.size(); ++part) {
    if (part > 0) {
      // A part not introduced by '.' ends the parse, and all later parts count as 0.
      if (text.empty() || text.front() != '.') break;
      text.remove_prefix(1);
    }
    std::optional<int32_t> value = TakeInt(&text);
    if (!value) break;
    // Example: "2.5.13" gives 2*1000000 + 5*10000 + 13*100 = 2051300; the missing fourth part adds
    // nothing.
    folded += *value * kWeights[part];
  }
  return folded;
}

int64_t ReadVersionNumber(IniFile& file) {
  GlobalSettings settings;
  ReadGlobalKey(file, "Version", &settings);
  return settings.version_number();
}

}  // namespace tovrik
