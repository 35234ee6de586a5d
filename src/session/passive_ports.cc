#include "session/passive_ports.h"

#include "util/number_scan.h"
#include "util/trim.h"

namespace tovrik {

namespace {

std::optional<uint16_t> PortNumber(std::string_view text) {
  text = TrimBlanks(text);
  const std::optional<DigitRun> run = ScanDigits(text);
  if (!run || run->length != text.size() || run->value == 0 || run->value > 65535)
    return std::nullopt;
  return static_cast<uint16_t>(run->value);
}

}  // namespace

std::optional<PassivePortRange> ParsePassivePortRange(std::string_view text) {
  const size_t dash = text.find('-');
  const std::optional<uint16_t> low = PortNumber(text.substr(0, dash));
  const std::optional<uint16_t> high =
      dash == std::string_view::npos ? low : PortNumber(text.substr(dash + 1));
  if (!low || !high || *low > *high) return std::nullopt;
  return PassivePortRange{*low, *high};
}

uint32_t NextPassivePortStart(const PassivePortRange& range) {
  static uint32_t cursor = 0;
  return cursor++ % range.size();
}

}  // namespace tovrik
