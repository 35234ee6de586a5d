/*
 * Snapshots the listing settings from the process settings and checks the configured permission
 * text.
 */
#include "listing/listing_settings.h"

#include <algorithm>

#include "config/global_settings.h"

namespace tovrik {

ListingSettings CurrentListingSettings() {
  const GlobalSettings& g = ProcessGlobalSettings();
  return {g.lower_case_file_dir, g.dir_list_mask, g.link_file, g.link_file2};
}

std::string PermissionText(std::string_view dir_list_mask) {
  constexpr std::string_view kFallback = "rwxrwxrwx";
  // "rw-r--r--" is kept as it is, while "rwx" or "rwxrwxrwz" gives "rwxrwxrwx".
  if (dir_list_mask.size() != kFallback.size()) return std::string(kFallback);
  bool valid = std::all_of(dir_list_mask.begin(), dir_list_mask.end(),
                           [](char c) { return c == 'r' || c == 'w' || c == 'x' || c == '-'; });
  return std::string(valid ? dir_list_mask : kFallback);
}

}  // namespace tovrik
