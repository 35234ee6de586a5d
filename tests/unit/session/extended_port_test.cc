// The arguments of EPRT and EPSV and the passive port range, read without
// sockets: what is a syntax error (501), what is an unsupported network
// protocol (522), and what target comes out.
#include "session/extended_port.h"

#include <gtest/gtest.h>

#include "session/passive_ports.h"

namespace tovrik {
namespace {

constexpr auto kOk = ExtendedStatus::kOk;
constexpr auto kSyntax = ExtendedStatus::kSyntax;
constexpr auto kUnsupported = ExtendedStatus::kUnsupported;

TEST(ExtendedPortTest, EprtArguments) {
  struct Case {
    const char* argument;
    ExtendedStatus status;
    const char* address;
    uint16_t port;
  };
  const Case cases[] = {
      {"|1|132.235.1.2|6275|", kOk, "132.235.1.2", 6275},
      {"|2|1080::8:800:200C:417A|5282|", kOk, "1080::8:800:200c:417a", 5282},
      {"|2|::1|65535|", kOk, "::1", 65535},
      {"!1!10.0.0.1!21!", kOk, "10.0.0.1", 21},               // any delimiter 33..126
      {"|2|::ffff:127.0.0.1|2000|", kOk, "127.0.0.1", 2000},  // a mapped address is IPv4
      {"|3|132.235.1.2|6275|", kUnsupported, "", 0},          // unknown protocol: 522
      {"|0|132.235.1.2|6275|", kUnsupported, "", 0},
      {"|9999|x|y|", kUnsupported, "", 0},
      {"|x|132.235.1.2|6275|", kSyntax, "", 0},  // protocol not a number
      {"||132.235.1.2|6275|", kSyntax, "", 0},
      {"|1|132.235.1.2|6275", kSyntax, "", 0},  // last delimiter missing
      {"|1|132.235.1.2|6275|x", kSyntax, "", 0},
      {"|1|132.235.1.2|62|75|", kSyntax, "", 0},  // one delimiter too many
      {"|1|132.235.1.2|", kSyntax, "", 0},        // one field short
      {"|1|::1|6275|", kSyntax, "", 0},           // address of the other family
      {"|2|132.235.1.2|6275|", kSyntax, "", 0},
      {"|1|132.235.1|6275|", kSyntax, "", 0},
      {"|1|132.235.1.2|0|", kSyntax, "", 0},  // port out of range
      {"|1|132.235.1.2|65536|", kSyntax, "", 0},
      {"|1|132.235.1.2|+80|", kSyntax, "", 0},
      {"|1|132.235.1.2||", kSyntax, "", 0},
      {" 1 132.235.1.2 6275 ", kSyntax, "", 0},  // blank is no delimiter
      {":2:::1:6275:", kSyntax, "", 0},          // delimiter inside the address
      {"|", kSyntax, "", 0},
      {"", kSyntax, "", 0},
  };
  for (const Case& c : cases) {
    const EprtTarget t = ParseEprtArgument(c.argument);
    EXPECT_EQ(c.status, t.status) << c.argument;
    if (c.status != kOk) continue;
    EXPECT_EQ(c.address, t.address) << c.argument;
    EXPECT_EQ(c.port, t.port) << c.argument;
  }
}

TEST(ExtendedPortTest, EpsvArguments) {
  struct Case {
    const char* argument;
    ExtendedStatus status;
    bool all;
    NetProtocol protocol;
  };
  const Case cases[] = {
      {"", kOk, false, NetProtocol::kNone},         {"ALL", kOk, true, NetProtocol::kNone},
      {"all", kOk, true, NetProtocol::kNone},       {"1", kOk, false, NetProtocol::kIpv4},
      {"2", kOk, false, NetProtocol::kIpv6},        {"3", kUnsupported, false, NetProtocol::kNone},
      {"ALLx", kSyntax, false, NetProtocol::kNone}, {"-1", kSyntax, false, NetProtocol::kNone},
      {"|2|", kSyntax, false, NetProtocol::kNone},
  };
  for (const Case& c : cases) {
    const EpsvRequest r = ParseEpsvArgument(c.argument);
    EXPECT_EQ(c.status, r.status) << c.argument;
    EXPECT_EQ(c.all, r.all) << c.argument;
    EXPECT_EQ(c.protocol, r.protocol) << c.argument;
  }
}

TEST(PassivePortsTest, RangeTexts) {
  struct Case {
    const char* text;
    bool usable;
    uint16_t low, high;
  };
  const Case cases[] = {
      {"50000-50999", true, 50000, 50999},
      {" 50000 - 50010 ", true, 50000, 50010},
      {"40000", true, 40000, 40000},
      {"65535-65535", true, 65535, 65535},
      {"", false, 0, 0},
      {"0-10", false, 0, 0},
      {"50999-50000", false, 0, 0},
      {"50000-70000", false, 0, 0},
      {"50000-", false, 0, 0},
      {"a-b", false, 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<PassivePortRange> r = ParsePassivePortRange(c.text);
    ASSERT_EQ(c.usable, r.has_value()) << c.text;
    if (!r) continue;
    EXPECT_EQ(c.low, r->low) << c.text;
    EXPECT_EQ(c.high, r->high) << c.text;
  }
}

// Every port of the range is reached from any start, and none outside it.
TEST(PassivePortsTest, AtWrapsInsideTheRange) {
  const PassivePortRange range{65533, 65535};
  EXPECT_EQ(65535, range.At(2, 0));
  EXPECT_EQ(65533, range.At(2, 1));
  EXPECT_EQ(65534, range.At(2, 2));
}

}  // namespace
}  // namespace tovrik
