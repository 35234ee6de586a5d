/*
 * Tests MatchRulePath, which compares an access rule's path with a target path name by name and
 * without regard to case. It reports at most one of three relations: the two match, the rule names
 * the target's directory, or the target is the directory just above what the rule names. The
 * inherit flag, printed as "(P)", lets a rule also match everything below it. The wildcards "*"
 * and "?" apply within a single name.
 */
#include "paths/match_rule_path.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tovrik {

// Lets gtest print all three flags when a comparison fails.
std::ostream& operator<<(std::ostream& os, const RulePathMatch& m) {
  return os << "{match " << m.match << ", rule_is_parent " << m.rule_is_parent
            << ", path_is_parent " << m.path_is_parent << "}";
}

namespace {

// Each expected result sets at most one flag, and kNone means no relation was found.
constexpr RulePathMatch kMatch{true, false, false};
constexpr RulePathMatch kRuleIsParent{false, true, false};
constexpr RulePathMatch kPathIsParent{false, false, true};
constexpr RulePathMatch kNone{false, false, false};

struct MatchCase {
  const char* rule;
  const char* target;
  bool inherit;
  RulePathMatch expected;
};

void ExpectMatches(std::initializer_list<MatchCase> cases) {
  for (const MatchCase& c : cases) {
    EXPECT_EQ(MatchRulePath(c.rule, c.target, c.inherit), c.expected)
        << c.rule << " vs " << c.target << (c.inherit ? " (P)" : "");
  }
}

// Without inherit, each relation reaches only one level. A target two names below the rule, or a
// rule two names below the target, gives kNone.
TEST(MatchRulePathTest, PlainPaths) {
  ExpectMatches({
      {"C:\\ftp", "C:\\ftp", false, kMatch},
      {"C:\\ftp", "c:\\FTP", false, kMatch},
      {"C:\\ftp", "C:\\ftp\\a.txt", false, kRuleIsParent},
      {"C:\\ftp", "C:\\ftp\\sub\\a.txt", false, kNone},
      {"C:\\ftp\\pub", "C:\\ftp", false, kPathIsParent},
      {"C:\\ftp\\pub\\deep", "C:\\ftp", false, kNone},
      {"C:\\", "C:\\a.txt", false, kRuleIsParent},
      {"C:\\ftp", "C:\\", false, kPathIsParent},
      {"C:\\ftp", "D:\\ftp", false, kNone},
      // Bare names and paths from a root, as the rule walk hands them over.
      {"readme.txt", "README.TXT", false, kMatch},
      {"\\pub", "\\pub\\a.txt", false, kRuleIsParent},
      {"\\", "\\a.txt", false, kRuleIsParent},
  });
}

// With inherit, any depth below the rule matches, but only at a name boundary: "C:\ftp" does not
// cover "C:\ftpx". A target above the rule is still only kPathIsParent.
TEST(MatchRulePathTest, PlainPathsWithSubdirectories) {
  ExpectMatches({
      {"C:\\ftp", "C:\\ftp", true, kMatch},
      {"C:\\ftp", "C:\\FTP\\sub\\a.txt", true, kMatch},
      {"C:\\ftp", "C:\\ftpx", true, kNone},
      {"C:\\ftp", "C:\\ftpx\\a.txt", true, kNone},
      {"C:\\ftp\\pub", "C:\\ftp", true, kPathIsParent},
      {"C:\\", "C:\\any\\where", true, kMatch},
      {"C:\\", "C:\\", true, kMatch},
      {"C:\\", "D:\\any", true, kNone},
      {"\\", "\\any\\where", true, kMatch},
      {"\\pub", "\\pub\\x\\y", true, kMatch},
      {"\\pub", "\\public", true, kNone},
  });
}

// "?" stands for exactly one character, so "f?p" fails on "fxxp". After "*" has taken "sub", one
// more level gives kRuleIsParent and two give nothing unless inherit is set. The target "C:\ftp"
// is kPathIsParent of "C:\ftp\*" but not of "C:\ftp\*\x", which is two names deeper.
TEST(MatchRulePathTest, Wildcards) {
  ExpectMatches({
      {"*.exe", "setup.EXE", false, kMatch},
      {"*.exe", "setup.txt", false, kNone},
      {"C:\\ftp\\*", "C:\\ftp\\a.txt", false, kMatch},
      {"C:\\ftp\\*", "C:\\ftp\\sub\\a.txt", false, kRuleIsParent},
      {"C:\\ftp\\*", "C:\\ftp\\sub\\deep\\a.txt", false, kNone},
      {"C:\\ftp\\*", "C:\\ftp\\sub\\deep\\a.txt", true, kMatch},
      {"C:\\ftp\\*", "C:\\ftp", false, kPathIsParent},
      {"C:\\ftp\\*\\x", "C:\\ftp", false, kNone},
      {"?:\\ftp", "d:\\FTP", false, kMatch},
      {"C:\\f?p\\pub", "C:\\ftp\\pub", false, kMatch},
      {"C:\\f?p\\pub", "C:\\fxxp\\pub", false, kNone},
      // A failed name ends the comparison without any flag.
      {"C:\\ftp\\*", "C:\\other\\a", false, kNone},
      {"C:\\ftp\\*", "C:\\other", false, kNone},
      {"\\*\\incoming", "\\ftp\\incoming", false, kMatch},
      {"\\*\\incoming", "\\ftp\\incoming\\new", true, kMatch},
      {"\\*\\incoming", "\\ftp", false, kPathIsParent},
  });
}

}  // namespace
}  // namespace tovrik
