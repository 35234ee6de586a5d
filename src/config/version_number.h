// The layout version of the configuration file (`Version` in GLOBAL):
// "a.b.c.d" folded to a*1000000 + b*10000 + c*100 + d so that versions
// compare as numbers. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "config/ini_file.h"

namespace tovrik {

// The version this system writes into the file.
inline constexpr std::string_view kCurrentVersionText = "2.5.13.0";
inline constexpr int64_t kCurrentVersionNumber = 2051300;
// What a file without a `Version` key counts as.
inline constexpr std::string_view kNoVersionText = "0.0.0.0";

// Up to four decimal numbers separated by points, each read like "%d";
// reading stops at the first part that does not parse and missing parts
// count as 0 ("2.5" is 2050000, "x" is 0). Folded in 64 bits, so an absurd
// part cannot wrap around into a small (older) version.
int64_t ParseVersionNumber(std::string_view text);

// `Version` of GLOBAL, read with the default "0.0.0.0".
int64_t ReadVersionNumber(IniFile& file);

}  // namespace tovrik
