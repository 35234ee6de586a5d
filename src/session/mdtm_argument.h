// How MDTM reads its argument: a time stamp, an optional zone offset and a
// path set a file's time; anything else is a path whose time is asked for.
//
// Pure function; any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/time_zone.h"

namespace tovrik {

struct MdtmArgument {
  bool set_form = false;
  platform::CivilTime stamp;  // set form: YYYYMMDDhhmmss as written
  bool has_zone = false;
  int zone_minutes = 0;  // minutes east of UTC the stamp is written in
  std::string path;      // trimmed; the whole argument in the query form
};

// The set form needs all of: a blank, more than 15 characters, the first
// blank after the 14th character, 14 digits forming a stamp of the years
// 1980 to 2075 with fields in range (second 60 is not), and after them
// either the blank or "+"/"-" with digits up to the blank, -1000 to 1000.
MdtmArgument ParseMdtmArgument(std::string_view argument);

}  // namespace tovrik
