#include "config/version_number.h"

#include <gtest/gtest.h>

#include "config/config_test_util.h"

namespace tovrik {
namespace {

TEST(VersionNumberTest, FoldsFourParts) {
  const struct {
    const char* text;
    int64_t expected;
  } cases[] = {
      {"2.5.13.0", 2051300},
      {"2.4.2.5", 2040205},
      {"0.0.0.0", 0},
      {"2.5", 2050000},  // missing parts count as 0
      {"2", 2000000},
      {"", 0},
      {"x", 0},
      {"2.5.x.9", 2050000},     // reading stops at the first bad part
      {"2.5.13.0.7", 2051300},  // a fifth part is ignored
      {" 2. 5", 2050000},       // blanks before a number, as "%d" allows
      {"2,5", 2000000},
      {"1.99.99.99", 1999999},
      {"10.0.0.0", 10000000},
      {"9999.0.0.0", 9999000000},  // no wrap into an "older" version
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseVersionNumber(c.text), c.expected);
  }
  EXPECT_EQ(ParseVersionNumber(kCurrentVersionText), kCurrentVersionNumber);
}

TEST(VersionNumberTest, ComparesAcrossPartBoundaries) {
  EXPECT_LT(ParseVersionNumber("2.4.2.5"), ParseVersionNumber("2.5.13.0"));
  EXPECT_LT(ParseVersionNumber("2.3.99.99"), ParseVersionNumber("2.4.0.0"));
  EXPECT_GT(ParseVersionNumber("2.4.2.5"), ParseVersionNumber("2.4.2.2"));
}

TEST(VersionNumberTest, FileWithoutVersionCountsAsZero) {
  testing::TempDir dir;
  std::string path = dir.File("v.ini");
  testing::WriteText(path, "[GLOBAL]\nPortNr=21\n");
  IniFile file(path);
  EXPECT_EQ(ReadVersionNumber(file), 0);
  testing::WriteText(path, "[global]\nversion=2.4.2.2\n");
  EXPECT_EQ(ReadVersionNumber(file), 2040202);
}

}  // namespace
}  // namespace tovrik
