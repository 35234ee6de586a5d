/*
 * Tests MatchIpMask and CheckGlobalIpAccess. MatchIpMask decides whether one access mask covers a
 * client, given its address text and resolved host name. CheckGlobalIpAccess walks "A,mask" and
 * "D,mask" rules in order. IpMaskFlags records that a name mask was evaluated, in resolve_names
 * and name_rules. With name_rules set, non-IPv6 masks are also tried against the host name. The
 * overload without flags uses the process-wide ProcessIpMaskFlags. Masks cover IPv4 parts with
 * "*", ranges and prefixes, host names matched from the end, and IPv6 exact, prefix-length and
 * group forms.
 */
#include "server/match_ip_mask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/ip_access_rules.h"

namespace tovrik {
namespace {

struct IpMaskCase {
  const char* mask;
  const char* address;
  const char* host;
  bool matches;
};

// Fresh flags per case, both set to name_rules_before, so one case's name mask cannot switch name
// rules on for the next case.
void ExpectCases(std::initializer_list<IpMaskCase> cases, bool name_rules_before) {
  for (const IpMaskCase& c : cases) {
    IpMaskFlags flags{name_rules_before, name_rules_before};
    EXPECT_EQ(MatchIpMask(c.mask, c.address, c.host, flags), c.matches)
        << "mask \"" << c.mask << "\" address " << c.address << " host \"" << c.host << "\"";
  }
}

TEST(MatchIpMaskTest, AddressMasks) {
  // Dot-separated parts compare as numbers, and "*" accepts any part.
  ExpectCases(
      {
          {"1.2.3.4", "1.2.3.4", "", true},
          {"1.2.3.4", "1.2.3.5", "", false},
          {"10.*.*.*", "10.1.2.3", "", true},
          {"10.*.*.*", "192.0.2.1", "", false},
          {"*.*.*.*", "192.0.2.1", "", true},
          {"010.1", "10.1.2.3", "", true},  // parts compare as numbers
          {"1*", "1.2.3.4", "", true},      // a number followed by text reads as the number
          {"1*", "12.0.0.1", "", false},
          {"1.2.3.4.5", "1.2.3.4", "", true},  // parts beyond the address are not looked at
      },
      false);
}

TEST(MatchIpMaskTest, ShortMaskMatchesAsPrefix) {
  // A mask with fewer parts compares only those parts, so "192.168" covers 192.168.x.y but not
  // 192.169.x.y.
  ExpectCases(
      {
          {"192.168", "192.168.7.9", "", true},
          {"192.168", "10.0.0.1", "", false},
          {"192.168", "192.169.0.1", "", false},
          {"192", "192.0.2.1", "", true},
      },
      false);
}

TEST(MatchIpMaskTest, RangesAreInclusive) {
  // "lo-hi" includes both ends, 5 through 9. A reversed range such as 9-5 matches nothing.
  ExpectCases(
      {
          {"10.0.5-9.*", "10.0.7.1", "", true},
          {"10.0.5-9.*", "10.0.5.1", "", true},
          {"10.0.5-9.*", "10.0.9.255", "", true},
          {"10.0.5-9.*", "10.0.4.1", "", false},
          {"10.0.5-9.*", "10.0.10.1", "", false},
          {"9-5", "7.0.0.1", "", false},
      },
      false);
}

TEST(MatchIpMaskTest, MalformedMasksMatchNothing) {
  // Malformed masks have an empty part, a range missing a bound, or a non-numeric bound.
  // 4294967297 is 2^32 + 1 and 18446744073709551617 is 2^64 + 1: if wrapped, each would read as 1.
  // An IPv6 client still matches "*.*.*.*" but not a literal IPv4 mask.
  ExpectCases(
      {
          {"", "1.2.3.4", "", false},
          {"", "", "", false},
          {"1..3.4", "1.2.3.4", "", false},
          {"5-", "5.0.0.0", "", false},
          {"-9", "5.0.0.0", "", false},
          {"x-9", "5.0.0.0", "", false},
          {"4294967297.2.3.4", "1.2.3.4", "", false},  // too large: must not wrap to 1
          {"18446744073709551617.2.3.4", "1.2.3.4", "", false},
          {"*.*.*.*", "::1", "", true},
          {"127.0.0.1", "::1", "", false},
      },
      false);
}

TEST(MatchIpMaskTest, HostNameMasksMatchFromTheEnd) {
  // Name masks compare from the end, ignoring case. "*.example.com" needs at least one label
  // before the suffix, and "?" stands for exactly one character.
  ExpectCases(
      {
          {"*.example.com", "192.0.2.1", "www.example.com", true},
          {"*.example.com", "192.0.2.1", "a.b.c.example.com", true},
          {"*.example.com", "192.0.2.1", "WWW.EXAMPLE.COM", true},
          {"*.example.com", "192.0.2.1", "example.com", false},
          {"*.example.com", "192.0.2.1", "www.example.com.evil.net", false},
          {"*.example.com", "192.0.2.1", "www.example.org", false},
          // Reversed, the "*" skips to the first "." only: one more label.
          {"ftp.*", "192.0.2.1", "ftp.example", true},
          {"ftp.*", "192.0.2.1", "ftp.example.com", false},
          {"ftp.*", "192.0.2.1", "ftp", false},
          {"ftp?.example.com", "192.0.2.1", "ftp7.example.com", true},
          // A failed lookup leaves no name: name masks cannot match.
          {"*.example.com", "192.0.2.1", "", false},
      },
      false);
}

// Once name rules are on, every mask is also tried on the reversed host name,
// address masks included.
TEST(MatchIpMaskTest, NameRulesApplyToEveryMask) {
  ExpectCases(
      {
          {"7.*", "1.2.3.4", "7.host", true},
          {"7.*", "1.2.3.4", "", false},
          // Reversed, an empty mask would equal an unknown (empty) name.
          {"", "1.2.3.4", "", false},
      },
      true);
  ExpectCases({{"7.*", "1.2.3.4", "7.host", false}}, false);
}

TEST(MatchIpMaskTest, HostNameMaskIsALetterAfterTheFirstCharacter) {
  struct {
    const char* mask;
    bool is_name;
  } cases[] = {
      {"*.example.com", true}, {"ab", true}, {"*a", true},  {"1a", true}, {"10.*.*.*", false},
      {"10.0.5-9.*", false},   {"a", false}, {"a*", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsHostNameMask(c.mask), c.is_name) << c.mask;
}

TEST(MatchIpMaskTest, EvaluatingANameMaskSetsBothFlagsEvenWithoutAMatch) {
  // Flags start clear. An address mask leaves them clear, while a name mask sets both even with an
  // empty host and no match.
  IpMaskFlags flags;
  EXPECT_FALSE(MatchIpMask("10.*.*.*", "192.0.2.1", "", flags));
  EXPECT_FALSE(flags.resolve_names || flags.name_rules);
  EXPECT_FALSE(MatchIpMask("*.example.com", "192.0.2.1", "", flags));
  EXPECT_TRUE(flags.resolve_names);
  EXPECT_TRUE(flags.name_rules);
}

TEST(MatchIpMaskTest, ProcessFlagsStaySet) {
  // Reset before and after, since the process flags otherwise carry over into other tests.
  ProcessIpMaskFlags() = {};
  EXPECT_TRUE(MatchIpMask("*.example.com", "192.0.2.1", "host.example.com"));
  EXPECT_TRUE(ProcessIpMaskFlags().resolve_names);
  // name_rules is now set, so "10.*" is also tried against the host name, and it still fails here.
  EXPECT_FALSE(MatchIpMask("10.*", "192.0.2.1", "host.example.com"));
  EXPECT_TRUE(ProcessIpMaskFlags().name_rules);
  ProcessIpMaskFlags() = {};
}

struct RuleCase {
  std::vector<std::string> rules;
  const char* address;
  const char* host;
  bool allowed;
  bool by_default;
};

TEST(GlobalIpAccessTest, FirstMatchingRuleDecides) {
  // A well-formed rule is "A," or "D," followed by a mask. The first matching rule decides. With
  // no well-formed rule the client is allowed by default. With well-formed rules but no match, as
  // with "A," whose empty mask matches nothing, the client is denied and by_default is false. Junk
  // rules are skipped: an unknown or lowercase letter, a ";" separator, a missing comma, or an
  // empty line.
  const std::vector<std::string> deny_ten_first = {"D,10.*.*.*", "A,*.*.*.*"};
  const std::vector<std::string> allow_all_first = {"A,*.*.*.*", "D,10.*.*.*"};
  const std::vector<std::string> junk = {"X,1.2.3.4", "a,1.2.3.4", "A;1.2.3.4", "A", ""};
  const RuleCase cases[] = {
      {deny_ten_first, "10.1.2.3", "", false, false},
      {deny_ten_first, "192.0.2.1", "", true, false},
      {allow_all_first, "10.1.2.3", "", true, false},
      {allow_all_first, "192.0.2.1", "", true, false},
      {{"A,192.168"}, "192.168.7.9", "", true, false},
      {{"A,192.168"}, "10.0.0.1", "", false, false},
      {{"A,10.0.5-9.*"}, "10.0.7.1", "", true, false},
      {{"A,10.0.5-9.*"}, "10.0.10.1", "", false, false},
      {{}, "10.0.0.1", "", true, true},
      {junk, "1.2.3.4", "", true, true},
      {{"junk", "D,1.2.3.4"}, "1.2.3.4", "", false, false},
      {{"junk", "D,1.2.3.4"}, "5.6.7.8", "", false, false},
      {{"A,"}, "1.2.3.4", "", false, false},
      {{"D,*.example.com", "A,*.*.*.*"}, "192.0.2.1", "a.b.example.com", false, false},
      {{"D,*.example.com", "A,*.*.*.*"}, "192.0.2.1", "example.com.evil.net", true, false},
      {{"D,*.example.com", "A,*.*.*.*"}, "192.0.2.1", "", true, false},
  };
  for (const RuleCase& c : cases) {
    IpMaskFlags flags;
    const IpAccessAnswer answer = CheckGlobalIpAccess(c.rules, c.address, c.host, flags);
    std::string rules;
    for (const std::string& r : c.rules) rules += "[" + r + "]";
    EXPECT_EQ(answer.allowed, c.allowed) << rules << " " << c.address << " " << c.host;
    EXPECT_EQ(answer.by_default, c.by_default) << rules << " " << c.address << " " << c.host;
  }
}

// Only the rules tried before the deciding one are evaluated, so a name rule
// behind a catch-all never switches on name resolution.
TEST(GlobalIpAccessTest, OnlyEvaluatedRulesSetTheNameFlags) {
  IpMaskFlags flags;
  // The catch-all decides first, so the name rule behind it is never evaluated and the flags stay
  // clear.
  CheckGlobalIpAccess({"A,*.*.*.*", "D,*.example.com"}, "192.0.2.1", "", flags);
  EXPECT_FALSE(flags.resolve_names);
  // "10.*" fails, so the name rule is evaluated and sets resolve_names even though it does not
  // match.
  CheckGlobalIpAccess({"D,10.*.*.*", "A,*.example.com"}, "192.0.2.1", "", flags);
  EXPECT_TRUE(flags.resolve_names);
}

// IPv6 masks: each form, the families kept apart, and masks full of hex
// letters that must not be taken for host names.
TEST(MatchIpMaskTest, Ipv6Masks) {
  // Addresses are compared after normalisation. "/n" prefixes run 0 to 128, and /129 or a
  // non-number matches nothing. For /33 over 8000, the top bit of the third group must be set:
  // 8001 has it, 7fff does not. Group masks take hex ranges and "*", and fewer groups act as a
  // prefix.
  ExpectCases(
      {
          {"2001:db8::7", "2001:db8::7", "", true},
          {"2001:DB8:0:0:0:0:0:7", "2001:db8::7", "", true},
          {"2001:db8::7", "2001:db8::8", "", false},
          {"2001:db8::/32", "2001:db8:ffff::1", "", true},
          {"2001:db8::/32", "2001:db9::1", "", false},
          {"2001:db8:8000::/33", "2001:db8:8001::1", "", true},
          {"2001:db8:8000::/33", "2001:db8:7fff::1", "", false},
          {"::/0", "fe80::1", "", true},
          {"::1/128", "::1", "", true},
          {"2001:db8::/129", "2001:db8::1", "", false},
          {"2001:db8::/x", "2001:db8::1", "", false},
          {"2001:db8:*", "2001:db8:1:2::3", "", true},
          {"2001:db8:*", "2001:db9::3", "", false},
          {"fe80", "fe80::1", "", false},  // no ":": not an IPv6 mask
          {"fe80:*", "fe80::fc:ff:fe00:1", "", true},
          {"fe80:0:0:0:0-ff:*", "fe80::fc:ff:fe00:1", "", true},
          {"fe80:0:0:0:100-1ff:*", "fe80::fc:ff:fe00:1", "", false},
          {"fd00:1", "fd00:1::5", "", true},  // fewer groups: a prefix
          {"1:2:3:4:5:6:7:8:9", "1:2:3:4:5:6:7:8", "", false},
          {"2001:db8::*", "2001:db8::1", "", false},  // "::" is no group form
          {"[::1]", "::1", "", false},
          {"::1", "127.0.0.1", "", false},  // IPv6 masks never match IPv4 clients
          {"::ffff:127.0.0.1", "127.0.0.1", "", false},
          {"127.0.0.1", "::1", "", false},  // nor IPv4 masks IPv6 clients
          {"10.*", "::1", "", false},
          {"*", "::1", "", true},  // but "*" is every client
          {"*.*.*.*", "2001:db8::1", "", true},
      },
      false);
}

TEST(MatchIpMaskTest, Ipv6MasksNeverTurnNameLookupsOn) {
  // Masks full of hex letters, such as "dead:beef", are not taken for host names and set no flags.
  for (const char* mask : {"fe80::*", "dead:beef::/32", "abcd:ef:*", "fe80::1"}) {
    IpMaskFlags flags;
    MatchIpMask(mask, "fe80::1", "", flags);
    EXPECT_FALSE(flags.resolve_names || flags.name_rules) << mask;
    EXPECT_FALSE(IsHostNameMask(mask)) << mask;
  }
  // With name rules on, an IPv6 mask still looks at the address alone.
  IpMaskFlags on{true, true};
  // Even with name rules on, the host "x.beef::" is not consulted for an IPv6 mask.
  EXPECT_FALSE(MatchIpMask("beef::*", "fe80::1", "x.beef::", on));
}

TEST(GlobalIpAccessTest, Ipv6Rules) {
  IpMaskFlags flags;
  // An IPv6 deny rule ahead of the catch-all "*" denies only its prefix, allows an IPv4 client,
  // and turns on no name lookups.
  const std::vector<std::string> rules = {"D,2001:db8::/32", "A,*"};
  EXPECT_FALSE(CheckGlobalIpAccess(rules, "2001:db8::1", "", flags).allowed);
  EXPECT_TRUE(CheckGlobalIpAccess(rules, "2001:db9::1", "", flags).allowed);
  EXPECT_TRUE(CheckGlobalIpAccess(rules, "127.0.0.1", "", flags).allowed);
  EXPECT_FALSE(flags.resolve_names);
}

}  // namespace
}  // namespace tovrik
