#include "session/extended_port.h"

#include <optional>

#include "util/ascii_case.h"
#include "util/dotted_address.h"
#include "util/ip_address.h"
#include "util/number_scan.h"

namespace tovrik {

namespace {

// A decimal number made of digits only (no sign, no blanks).
std::optional<uint64_t> WholeNumber(std::string_view text) {
  const std::optional<DigitRun> run = ScanDigits(text);
  if (!run || run->length != text.size()) return std::nullopt;
  return run->value;
}

// The net-prt field: a known protocol, an unknown number (kNone with
// kUnsupported), or no number at all.
ExtendedStatus ReadProtocol(std::string_view text, NetProtocol* protocol) {
  const std::optional<uint64_t> number = WholeNumber(text);
  if (!number) return ExtendedStatus::kSyntax;
  if (*number == 1 || *number == 2) {
    *protocol = static_cast<NetProtocol>(*number);
    return ExtendedStatus::kOk;
  }
  return ExtendedStatus::kUnsupported;
}

std::string AddressOfProtocol(NetProtocol protocol, std::string_view text) {
  if (protocol == NetProtocol::kIpv4) {
    const std::optional<uint32_t> v4 = ParseDottedAddress(text, OctetDigits::kAtMostThree);
    return v4 ? FormatDottedAddress(*v4) : std::string();
  }
  // A mapped address (::ffff:a.b.c.d) stands for its IPv4 address.
  return ParseIpv6Address(text) ? CanonicalAddressText(text) : std::string();
}

}  // namespace

EprtTarget ParseEprtArgument(std::string_view argument) {
  EprtTarget target;
  if (argument.size() < 2) return target;
  const char d = argument.front();
  if (d < 33 || d > 126 || argument.back() != d) return target;
  std::string_view fields[3];
  std::string_view rest = argument.substr(1, argument.size() - 2);
  for (int i = 0; i < 3; ++i) {
    const size_t end = i < 2 ? rest.find(d) : rest.size();
    if (end == std::string_view::npos) return target;
    fields[i] = rest.substr(0, end);
    rest = i < 2 ? rest.substr(end + 1) : std::string_view();
  }
  if (fields[2].find(d) != std::string_view::npos) return target;
  target.status = ReadProtocol(fields[0], &target.protocol);
  if (target.status != ExtendedStatus::kOk) return target;
  target.status = ExtendedStatus::kSyntax;
  const std::optional<uint64_t> port = WholeNumber(fields[2]);
  if (!port || *port == 0 || *port > 65535) return target;
  target.address = AddressOfProtocol(target.protocol, fields[1]);
  if (target.address.empty()) return target;
  target.port = static_cast<uint16_t>(*port);
  target.status = ExtendedStatus::kOk;
  return target;
}

EpsvRequest ParseEpsvArgument(std::string_view argument) {
  EpsvRequest request;
  if (argument.empty()) {
    request.status = ExtendedStatus::kOk;
  } else if (EqualsIgnoringCase(argument, "ALL")) {
    request.status = ExtendedStatus::kOk;
    request.all = true;
  } else {
    request.status = ReadProtocol(argument, &request.protocol);
  }
  return request;
}

NetProtocol ProtocolOfAddress(std::string_view address) {
  return LooksLikeIpv6(address) ? NetProtocol::kIpv6 : NetProtocol::kIpv4;
}

}  // namespace tovrik
