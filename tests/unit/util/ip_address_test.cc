#include "util/ip_address.h"

#include <gtest/gtest.h>

namespace tovrik {
namespace {

// The one shown form: an IPv4 client on a dual-stack socket must come out
// dotted, so that rules, logs and records never see "::ffff:".
TEST(IpAddressTest, CanonicalTextOfEachForm) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.1"},
      {"010.0.0.1", "10.0.0.1"},
      {"::ffff:127.0.0.1", "127.0.0.1"},
      {"::FFFF:7f00:1", "127.0.0.1"},
      {"::1", "::1"},
      {"2001:DB8:0:0:0:0:0:1", "2001:db8::1"},
      {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},     // the first of two equal runs
      {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},  // one zero group stays
      {"fe80::fc:ff:fe00:1", "fe80::fc:ff:fe00:1"},
      {"[::1]", ""},
      {"fe80::1%eth0", ""},
      {"2001:db8::/32", ""},
      {"1.2.3", ""},
      {"", ""},
      {"host.example", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown, CanonicalAddressText(c.text)) << c.text;
}

TEST(IpAddressTest, MappedIpv4OnlyForTheMappedPrefix) {
  EXPECT_EQ(0x7f000001u, MappedIpv4(*ParseIpv6Address("::ffff:127.0.0.1")));
  EXPECT_FALSE(MappedIpv4(*ParseIpv6Address("::127.0.0.1")));
  EXPECT_FALSE(MappedIpv4(*ParseIpv6Address("1::ffff:127.0.0.1")));
}

}  // namespace
}  // namespace tovrik
