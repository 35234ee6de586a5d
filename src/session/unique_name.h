// Picks a file name that exists neither as a file nor as a directory, for
// STOU: "report.txt" → "report.txt", "report1.txt", "report2.txt" ...;
// with no name at all, "FTP00000", "FTP00001" ...
#pragma once

#include <string>

namespace tovrik {

// `path` is the resolved physical path of the argument (an existing
// directory means "a new name inside it"). Replaced by the chosen path;
// false when no free name was found.
bool ChooseUniqueName(std::string* path);

}  // namespace tovrik
