/*
 * Formats what every layout prints around a name: block counts and the width of their column, the
 * inode and block columns, the name with its type indicator, and link paths as the client sees
 * them.
 */
#include "listing/entry_format.h"

#include <algorithm>
#include <cstdio>

namespace tovrik {

uint32_t BlockCount(const ListingOptions& options, const ListEntry& entry) {
  // Rounds up: 513 bytes give 2 blocks of 512 and 0 bytes give 0; with k, 1025 bytes give 2 blocks
  // of 1024.
  const uint64_t unit = options.kilobytes ? 1024 : 512;
  return static_cast<uint32_t>((uint64_t{entry.size} + unit - 1) / unit);
}

int BlockWidth(const ListingOptions& options, const std::vector<ListEntry>& entries) {
  uint32_t most = 0;
  for (const ListEntry& e : entries) most = std::max(most, BlockCount(options, e));
  // An empty list gives 4; a largest count of 123456 gives 6.
  if (most > 999999) return 7;
  if (most > 99999) return 6;
  if (most > 9999) return 5;
  return 4;
}

const char* Indicator(EntryKind kind) {
  switch (kind) {
    case EntryKind::kDirectory:
      return "/";
    case EntryKind::kLink:
      return "@";
    default:
      return "";
  }
}

void AppendNumberColumns(const EntryFormat& format, const ListEntry& entry, std::string* out) {
  char buffer[32];
  if (format.options->inode) {
    std::snprintf(buffer, sizeof buffer, "%*lu ", 7, 0UL);
    out->append(buffer);
  }
  if (format.options->blocks) {
    std::snprintf(buffer, sizeof buffer, "%*u ", format.block_width,
                  BlockCount(*format.options, entry));
    out->append(buffer);
  }
}

void AppendNameAndIndicator(const EntryFormat& format, const ListEntry& entry, std::string* out) {
  AppendName(entry.name, format.style, out);
  if (format.options->indicator) out->append(Indicator(entry.kind));
}

std::string ShownPath(const EntryFormat& format, const std::string& physical) {
  // An unset or empty mapper leaves the path unchanged.
  return format.client_view && *format.client_view ? (*format.client_view)(physical) : physical;
}

}  // namespace tovrik
