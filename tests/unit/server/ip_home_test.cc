/*
 * Tests IP home entries. ParseIpHome reads a key "IP<n>" and a value
 * "address[,name[,alternative]]", and returns an RIPHomeStr or nothing when the key or address is
 * rejected. The returned home holds the index, normalised address text, 32-bit value, trimmed name
 * and alternative address. FormatIpHomeKey and FormatIpHomeValue write a home back, and parsing
 * what they write must return the same home.
 */
#include "server/ip_home.h"

#include <gtest/gtest.h>

#include <string>

namespace tovrik {
namespace {

struct ParseCase {
  const char* key;
  const char* value;
  // Expected fields in order: index, address text, numeric value, name, alternative address.
  RIPHomeStr expected;
};

TEST(IpHomeTest, ParsesAndNormalisesEntries) {
  const std::string long_name(70, 'n');
  const ParseCase cases[] = {
      {"IP1", "192.168.1.10", {1, "192.168.1.10", 0xC0A8010A, "", ""}},
      {"IP2", "10.0.0.1,Office", {2, "10.0.0.1", 0x0A000001, "Office", ""}},
      {"IP3",
       "10.0.0.1,  Main hall \t,203.0.113.5",
       {3, "10.0.0.1", 0x0A000001, "Main hall", "203.0.113.5"}},
      {"IP4", "10.0.0.1,,203.0.113.5", {4, "10.0.0.1", 0x0A000001, "", "203.0.113.5"}},
      {"ip7", "010.000.000.001", {7, "10.0.0.1", 0x0A000001, "", ""}},
      {"Ip12", " 10.0.0.1 , x ", {12, "10.0.0.1", 0x0A000001, "x", ""}},
      {"IP5", "0.0.0.0,,255.255.255.255", {5, "0.0.0.0", 0, "", "255.255.255.255"}},
      // An alternative address that does not parse is dropped, not the home.
      {"IP8", "10.0.0.1,n,300.1.1.1", {8, "10.0.0.1", 0x0A000001, "n", ""}},
      {"IP9", "10.0.0.1,n,1.2.3.4,extra", {9, "10.0.0.1", 0x0A000001, "n", ""}},
  };
  for (const ParseCase& c : cases) {
    const std::optional<RIPHomeStr> home = ParseIpHome(c.key, c.value);
    ASSERT_TRUE(home) << c.key << "=" << c.value;
    EXPECT_EQ(*home, c.expected) << c.key << "=" << c.value;
  }
}

// IPv6 homes keep their address in the shown form and have no 32-bit value;
// a mapped address is the IPv4 home it stands for. The alternative address
// is for PASV and so IPv4 only.
TEST(IpHomeTest, Ipv6Homes) {
  const ParseCase cases[] = {
      {"IP1", "::1", {1, "::1", 0, "", ""}},
      {"IP2", " 2001:DB8:0:0:0:0:0:21 ,v6", {2, "2001:db8::21", 0, "v6", ""}},
      {"IP3", "::ffff:10.0.0.1", {3, "10.0.0.1", 0x0A000001, "", ""}},
      {"IP4", "fd00::2,n,203.0.113.5", {4, "fd00::2", 0, "n", "203.0.113.5"}},
      {"IP5", "fd00::2,n,fd00::3", {5, "fd00::2", 0, "n", ""}},
  };
  for (const ParseCase& c : cases) {
    const std::optional<RIPHomeStr> home = ParseIpHome(c.key, c.value);
    ASSERT_TRUE(home) << c.key << "=" << c.value;
    EXPECT_EQ(*home, c.expected) << c.key << "=" << c.value;
  }
  // Bracketed, zone-scoped, prefix-length and malformed IPv6 forms are refused.
  for (const char* bad : {"[::1]", "fe80::1%eth0", "2001:db8::/32", ":::1"})
    EXPECT_FALSE(ParseIpHome("IP1", bad)) << bad;
}

TEST(IpHomeTest, LongNamesAreCut) {
  // The name is 70 characters: "x", 57 blanks, "yz" and ten "w". The second value has 58 letters
  // followed by blanks at the cut, and those trailing blanks are trimmed away.
  const std::string name = "x" + std::string(57, ' ') + "yz" + std::string(10, 'w');
  const std::optional<RIPHomeStr> home = ParseIpHome("IP1", "10.0.0.1," + name);
  ASSERT_TRUE(home);
  EXPECT_EQ(home->name, name.substr(0, kIpHomeNameMax));
  const std::optional<RIPHomeStr> blank_at_cut =
      ParseIpHome("IP1", "10.0.0.1," + std::string(58, 'a') + "  tail");
  ASSERT_TRUE(blank_at_cut);
  EXPECT_EQ(blank_at_cut->name, std::string(58, 'a'));
}

TEST(IpHomeTest, RejectsBadAddressesAndKeys) {
  const struct {
    const char* key;
    const char* value;
  } cases[] = {
      {"IP1", "10.0.0.256"},        {"IP1", "1.2.3"},    {"IP1", "1.2.3.4.5"},
      {"IP1", "a.b.c.d"},           {"IP1", ""},         {"IP1", "1.2.3.-4"},
      {"IP1", "1.2.3.4x"},          {"IP1", "+1.2.3.4"}, {"IP1", "1..2.3"},
      {"IP1", "1.2.3.4 5"},         {"IP1", ",name"},    {"IP1", "99999999999.0.0.1"},
      {"IPX", "1.2.3.4"},           {"IP", "1.2.3.4"},   {"IP-1", "1.2.3.4"},
      {"XP1", "1.2.3.4"},           {"IP1a", "1.2.3.4"}, {"IP 1", "1.2.3.4"},
      {"IP99999999999", "1.2.3.4"},
  };
  for (const auto& c : cases) EXPECT_FALSE(ParseIpHome(c.key, c.value)) << c.key << "=" << c.value;
}

TEST(IpHomeTest, WrittenFormsReadBack) {
  const struct {
    RIPHomeStr home;
    const char* value;
  } cases[] = {
      {{1, "10.0.0.1", 0x0A000001, "", ""}, "10.0.0.1"},
      {{2, "10.0.0.1", 0x0A000001, "Office", ""}, "10.0.0.1,Office"},
      {{3, "10.0.0.1", 0x0A000001, "Office", "203.0.113.5"}, "10.0.0.1,Office,203.0.113.5"},
      {{4, "10.0.0.1", 0x0A000001, "", "203.0.113.5"}, "10.0.0.1,,203.0.113.5"},
  };
  for (const auto& c : cases) {
    // Trailing empty fields are left out, but an empty name is kept as ",," when an alternative
    // follows.
    const std::string key = FormatIpHomeKey(c.home.index);
    EXPECT_EQ(key, "IP" + std::to_string(c.home.index));
    EXPECT_EQ(FormatIpHomeValue(c.home), c.value);
    const std::optional<RIPHomeStr> back = ParseIpHome(key, FormatIpHomeValue(c.home));
    ASSERT_TRUE(back) << c.value;
    EXPECT_EQ(*back, c.home) << c.value;
  }
}

}  // namespace
}  // namespace tovrik
