/*
 * Parses one link-file text and checks which names find a target. Each line is a name, a bar and a
 * target. Blanks and tabs around both halves are trimmed, and a trailing carriage return is
 * dropped. Names are looked up without regard to case.
 */
#include "paths/link_table.h"

#include <gtest/gtest.h>

#include <string>

namespace tovrik {
namespace {

TEST(LinkTableTest, LinesTable) {
  const std::string long_name(60, 'n');
  const LinkTable table = LinkTable::Parse(
      "pub|C:\\srv\\pub\n"
      "  Spaced Name \t|\t D:\\x y \r\n"
      "no bar here\n"
      "PUB|C:\\second\n"
      "|C:\\no-name\n"
      "empty|\n"
      "posix|/srv/data\n"
      "pipe|C:\\a|b\n" +
      long_name + "|C:\\long\n" + "last|C:\\no-newline");
  struct Case {
    std::string name;
    const char* target;  // nullptr: no link
  };
  // The target is split off at the first bar only, so "C:\a|b" keeps its second bar. A POSIX
  // target is placed on drive C. The 60-character name is stored only under its first
  // kMaxLinkNameLength characters, so the full name finds nothing.
  const Case cases[] = {
      {"pub", "C:\\srv\\pub"},
      {"Pub", "C:\\srv\\pub"},  // the first line of a name wins
      {"spaced name", "D:\\x y"},
      {"no bar here", nullptr},
      {"", nullptr},
      {"empty", nullptr},
      {"posix", "C:\\srv\\data"},
      {"pipe", "C:\\a|b"},
      {long_name.substr(0, kMaxLinkNameLength), "C:\\long"},
      {long_name, nullptr},
      {"last", "C:\\no-newline"},
  };
  for (const Case& c : cases) {
    // Find returns nullptr when no line gives the name a link.
    const std::string* target = table.Find(c.name);
    if (c.target == nullptr) {
      EXPECT_EQ(target, nullptr) << c.name;
    } else {
      ASSERT_NE(target, nullptr) << c.name;
      EXPECT_EQ(*target, c.target) << c.name;
    }
  }
}

}  // namespace
}  // namespace tovrik
