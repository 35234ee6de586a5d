// Date-rotated log file names: the period text put between the configured
// name and its extension, and the local time at which the name changes.
//
// Works on the server's Windows form of paths (directory up to the last
// "\"). Pure functions; main thread (local time, see log_time.h).
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace tovrik {

enum class LogRotation { kNone, kDaily, kWeekly, kMonthly, kYearly };

// "None", "Dayly" (or "Daily"), "Weekly", "Monthly", "Yearly" in any letter case; any
// other text, the correct spelling "Daily" included, is kNone.
LogRotation ParseLogRotation(std::string_view text);

// The written form of `rotation`; empty for kNone (the key is deleted).
std::string_view LogRotationName(LogRotation rotation);

struct RotatedLogPath {
  std::string path;          // the file to write now
  time_t next_rotation = 0;  // local start of the next period; 0 for kNone
};

// The file name for the period holding `now` (a time that is not positive
// counts as 1 January 1980 local). "C:\logs\ftp.log" daily on 5 Dec 2026
// gives "C:\logs\ftp-05Dec2026.log"; a name that is only a directory gets no
// "-"; an extension is the name's text from its last ".", so a point in a
// directory name is no extension.
RotatedLogPath RotateLogPath(const std::string& log_file_name, LogRotation rotation, time_t now);

}  // namespace tovrik
