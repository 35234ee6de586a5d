#include "server/scan_int.h"

#include "config/ini_values.h"

namespace tovrik {

std::optional<int> ScanInt(std::string_view text) {
  return ParseClampedInt(text);
}

}  // namespace tovrik
