// The server-wide settings a listing reads: letter case of names, the
// permission text of the long layout and the link files. Taken from the
// process settings when a request is made, so one listing never sees two
// versions of them.
//
// A plain value type; CurrentListingSettings() reads the process settings
// and so belongs to the main thread.
#pragma once

#include <string>
#include <string_view>

namespace tovrik {

struct ListingSettings {
  bool lower_case = false;                  // LowerCaseFileDir
  std::string dir_list_mask = "rwxrwxrwx";  // DirListMask as configured
  std::string link_file;                    // LinkFile
  std::string link_file2;                   // LinkFile2
};

ListingSettings CurrentListingSettings();

// The nine permission characters of the long layout: the configured mask
// when it is exactly nine of "r", "w", "x" and "-", else "rwxrwxrwx".
std::string PermissionText(std::string_view dir_list_mask);

}  // namespace tovrik
