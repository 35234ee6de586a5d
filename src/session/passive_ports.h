// The ports passive listeners may take (GLOBAL key PassivePortRange, "low-high"),
// for a firewall that opens only those. Each listener starts its search one
// port after where the last one started, so sessions opening passive
// listeners at once do not all race for the range's first port.
//
// ParsePassivePortRange is pure; NextPassivePortStart keeps a process-wide
// cursor and is for the main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tovrik {

struct PassivePortRange {
  uint16_t low = 0;
  uint16_t high = 0;
  uint32_t size() const { return uint32_t{high} - low + 1; }
  // The `step`th port from `start` (an index into the range), wrapping.
  uint16_t At(uint32_t start, uint32_t step) const {
    return static_cast<uint16_t>(low + (start + step) % size());
  }
};

// "low-high" (blanks around the numbers allowed), 1 <= low <= high <= 65535;
// a single port "p" is the range p-p. Nothing for an empty or unusable text,
// which means any port.
std::optional<PassivePortRange> ParsePassivePortRange(std::string_view text);

// The index the next listener starts its search at.
uint32_t NextPassivePortStart(const PassivePortRange& range);

}  // namespace tovrik
