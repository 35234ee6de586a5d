/*
 * Builds the long layout's lines: the number columns, then the type and permission text, a link
 * count of 1, the owner and group columns, the size and the date. The name comes last, followed by
 * a link's target or an indicator. FormatListDate picks one of three date forms from the entry's
 * selected time and the request's `now`, both in seconds since 1970.
 */
#include "listing/long_layout.h"

#include <cstdio>

#include "listing/entry_order.h"
#include "platform/time_zone.h"

namespace tovrik {

namespace {

constexpr int64_t kRecentPast = 15552000;  // 180 days
constexpr int64_t kRecentFuture = 3600;
// Times before this date cannot have been set by the file system's owner.
constexpr int64_t kEarliestShown = 78887701;

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Also rejects months outside 1..12, so the month index into kMonths is never out of range.
bool ToLocal(int64_t time, platform::CivilTime* out) {
  return platform::ToLocalCivil(static_cast<time_t>(time), out) && out->month >= 1 &&
         out->month <= 12;
}

char TypeCharacter(EntryKind kind) {
  switch (kind) {
    case EntryKind::kDirectory:
      return 'd';
    case EntryKind::kRegular:
      return '-';
    case EntryKind::kLink:
      return 'l';
    default:
      return '?';
  }
}

void AppendModeAndOwners(const EntryFormat& format, const ListEntry& entry, std::string* out) {
  char buffer[64];
  char type = TypeCharacter(entry.kind);
  // A kind without a type letter shows no permissions at all; any other kind shows its type letter
  // followed by the nine characters of format.permissions.
  std::string mode = type == '?' ? "?---------" : type + format.permissions;
  std::snprintf(buffer, sizeof buffer, "%s %3u ", mode.c_str(), 1U);
  out->append(buffer);
  const bool numeric = format.options->numeric_ids;
  for (const char* who : {"user", "group"}) {
    // o or G drops the group column, but the owner column is always written.
    if (who[0] == 'g' && format.options->no_group) break;
    if (numeric) {
      // With n, both columns print 0 instead of the words "user" and "group".
      std::snprintf(buffer, sizeof buffer, "%-8u ", 0U);
    } else {
      std::snprintf(buffer, sizeof buffer, "%-8.8s ", who);
    }
    out->append(buffer);
  }
}

void AppendLinkTarget(const EntryFormat& format, const ListEntry& entry, std::string* out) {
  out->append(" -> ");
  out->append(ShownPath(format, entry.link_target));
  if (format.options->indicator) out->append(Indicator(entry.target_kind));
}

}  // namespace

std::string FormatListDate(int64_t time, int64_t now, bool full_time) {
  // Times that are too early, and times the time zone cannot convert, are shown as kUnknownTime.
  if (time < kEarliestShown) time = ListEntry::kUnknownTime;
  platform::CivilTime local;
  if (!ToLocal(time, &local)) {
    time = ListEntry::kUnknownTime;
    ToLocal(time, &local);
  }
  char text[48];
  const char* month = kMonths[local.month - 1];
  if (full_time) {
    std::snprintf(text, sizeof text, "%s %02d %02d:%02d:%02d %04d", month, local.day, local.hour,
                  local.minute, local.second, local.year);
  } else if (time >= now - kRecentPast && time <= now + kRecentFuture) {
    std::snprintf(text, sizeof text, "%s %02d %02d:%02d", month, local.day, local.hour,
                  local.minute);
  } else {
    std::snprintf(text, sizeof text, "%s %02d  %04d", month, local.day, local.year);
  }
  // Index 4 is the day's first digit, after the three-letter month and a blank, so "Jan 05"
  // becomes "Jan  5".
  if (text[4] == '0') text[4] = ' ';
  return text;
}

void AppendLongLine(const EntryFormat& format, const ListEntry& entry, std::string* out) {
  AppendNumberColumns(format, entry, out);
  AppendModeAndOwners(format, entry, out);
  char size[24];
  // Sizes are right-aligned in at least eight columns; a wider size pushes the rest of the line to
  // the right.
  std::snprintf(size, sizeof size, "%8lu ", static_cast<unsigned long>(entry.size));
  out->append(size);
  out->append(
      FormatListDate(SelectedTime(*format.options, entry), format.now, format.options->full_time));
  out->push_back(' ');
  AppendName(entry.name, format.style, out);
  if (entry.is_link()) {
    AppendLinkTarget(format, entry, out);
  } else if (format.options->indicator) {
    out->append(Indicator(entry.kind));
  }
  out->push_back('\n');
}

}  // namespace tovrik
