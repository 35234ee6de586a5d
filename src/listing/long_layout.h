// The long layout: one line per entry with type, permissions, owner, size,
// date and name: "-rwxrwxrwx   1 user     group        1234 Jan  5 12:34 name".
//
// Dates are local time with English month names whatever the locale:
// "%b %d %H:%M" within 180 days before and one hour after now, else
// "%b %d  %Y"; with T always "%b %d %H:%M:%S %Y". A day's leading zero
// prints as a blank.
//
// Pure functions apart from the time zone (platform/time_zone.h); main thread.
#pragma once

#include <cstdint>
#include <string>

#include "listing/entry_format.h"

namespace tovrik {

// The date column's text for `time`, judged against `now`.
std::string FormatListDate(int64_t time, int64_t now, bool full_time);

// Appends one long line, ending in "\n".
void AppendLongLine(const EntryFormat& format, const ListEntry& entry, std::string* out);

}  // namespace tovrik
