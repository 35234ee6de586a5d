/*
 * Tests of the ratio accounting, run against an account store that each test fills from INI text
 * with Start. Some tests only ask the store through Ask with a ratio kind and an aux text. Others
 * drive an RFTPRatios object: Begin reads the account's ratio settings, and enabled, type and
 * factor report them. Earn adds credit, MayDownload checks and charges a file, Refund returns the
 * last charge, and Credit reads the balance. Key reads back what was written to the INI, so the
 * tests can check which changes are stored and in which section.
 */
#include "accounts/rftp_ratios.h"

#include <gtest/gtest.h>

#include <string>

#include "account_store_env.h"

namespace tovrik {
namespace {

using testing::AccountStoreTest;

class RatiosTest : public AccountStoreTest {
 protected:
  // Only the name varies; the other three identity fields stay fixed, so every test begins from
  // the same identity apart from the user.
  AccountIdentity User(const std::string& name) const { return {name, 0, 3, false}; }
  // Physical path of a file in the test directory, drive T:.
  static std::string Physical(const std::string& relative) { return "T:\\" + relative; }
};

TEST_F(RatiosTest, StoreAnswers) {
  // The default section gives every user RatioUp=2 and a credit of 5.5; "on" has no Ratios key,
  // and "off" turns ratios off but still sets RatioDown.
  Start(
      "[USER=** Default **]\nRatioUp=2\nRatiosCredit=5.5\n"
      "[USER=on]\nRatiosEnable=YES\nRatioDown=7\n"
      "[USER=typed]\nRatiosEnable=1\nRatios=BytesOverall\n"
      "[USER=off]\nRatiosEnable=NO\nRatioDown=3\n");
  // A RatioCredit query carries a change in aux. "0", a non-number and "nan" all leave the
  // inherited 5.5, which comes back with six decimals.
  const struct {
    uint32_t kind;
    const char* user;
    const char* aux;
    int32_t result;
    const char* answer;
  } kCases[] = {
      {TVRK_RatioType, "on", "", 1, "FilesPerSession"},
      {TVRK_RatioType, "typed", "", 1, "BytesOverall"},
      {TVRK_RatioType, "off", "", 0, ""},
      {TVRK_RatioDown, "on", "", 1, "7"},
      {TVRK_RatioDown, "off", "", 1, "3"},  // no RatiosEnable test
      {TVRK_RatioUp, "on", "", 1, "2"},
      {TVRK_RatioCredit, "on", "0", 1, "5.500000"},
      {TVRK_RatioCredit, "on", "not a number", 1, "5.500000"},
      {TVRK_RatioCredit, "on", "nan", 1, "5.500000"},
      {TVRK_RatioCredit, "off", "1", 0, ""},
  };
  for (const auto& c : kCases) {
    const auto answer = Ask(c.kind, c.user, c.aux);
    EXPECT_EQ(answer.result, c.result) << c.kind << " " << c.user;
    // The aux text is compared only where an answer is expected, because a refused query need not
    // fill it.
    if (c.result == 1) {
      EXPECT_EQ(answer.aux, c.answer) << c.kind << " " << c.user;
    }
  }
  // The 5.5 was inherited from the default section, so a zero change must not copy it into "on"'s
  // own section.
  EXPECT_EQ(Key("USER=on", "RatiosCredit"), "<missing>") << "a change of 0 writes nothing";
}

TEST_F(RatiosTest, CreditChangesAreWrittenIntoTheOwnSectionWithoutBounds) {
  Start("[USER=** Default **]\nRatiosEnable=YES\nRatiosCredit=1\n[USER=u]\nNote=x\n");
  // The inherited 1 plus -3.25 gives -2.25, which is stored in u's own section while the default
  // keeps "1". Adding 1e6 then gives 999997.75, so the credit has no lower or upper bound.
  EXPECT_EQ(Ask(TVRK_RatioCredit, "u", "-3.25").aux, "-2.250000");
  EXPECT_EQ(Key("USER=u", "RatiosCredit"), "-2.250000");
  EXPECT_EQ(Key("USER=** Default **", "RatiosCredit"), "1");
  EXPECT_EQ(Ask(TVRK_RatioCredit, "u", "1e6").aux, "999997.750000");
}

TEST_F(RatiosTest, FreeMasks) {
  // The empty Free3 does not end the mask list: Free4 and Free5 still match later.
  Start("[RATIOS]\nFree1=*.txt\nFree2=\\pub\\*\nFree3=\nFree4=D:\\data\\*\nFree5=/posix/*\n");
  const struct {
    const char* path;
    int32_t result;
  } kCases[] = {
      {"C:\\files\\notes.txt", 1}, {"C:\\files\\notes.zip", 0}, {"C:\\pub\\x", 1},
      {"E:\\pub\\x", 1},           {"C:\\other\\pub\\x", 0},    {"D:\\data\\f.bin", 1},
      {"C:\\data\\f.bin", 0},      {"C:\\posix\\a", 1},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(Ask(TVRK_RatioFree, "u", c.path).result, c.result) << c.path;
}

TEST_F(RatiosTest, BytesOverallOneToThree) {
  // RatioDown/RatioUp gives a factor of 3, so 1000 uploaded bytes earn 3000 bytes of credit.
  Start("[USER=u]\nRatiosEnable=YES\nRatios=BytesOverall\nRatioUp=1\nRatioDown=3\n");
  WriteHostFile("f3000", 3000);
  WriteHostFile("f3001", 3001);
  RFTPRatios ratios;
  ratios.Begin(User("u"));
  ASSERT_TRUE(ratios.enabled());
  EXPECT_EQ(ratios.type(), RatioType::kBytesOverall);

  ratios.Earn(1000);
  EXPECT_EQ(Key("USER=u", "RatiosCredit"), "3000.000000");
  EXPECT_FALSE(ratios.MayDownload(Physical("f3001")));
  EXPECT_EQ(Key("USER=u", "RatiosCredit"), "3000.000000") << "a refusal charges nothing";
  EXPECT_TRUE(ratios.MayDownload(Physical("f3000")));
  EXPECT_EQ(ratios.Credit(), 0);

  ratios.Refund();
  EXPECT_EQ(ratios.Credit(), 3000);
  ratios.Refund();
  EXPECT_EQ(ratios.Credit(), 3000) << "a charge is refunded once";
}

TEST_F(RatiosTest, OverallDownloadIsRefusedWhenItsChargeCannotBeStored) {
  Start("[USER=u]\nRatiosEnable=YES\nRatios=FilesOverall\nRatiosCredit=5\n");
  WriteHostFile("a", 10);
  RFTPRatios ratios;
  ratios.Begin(User("u"));
  {
    // While the INI is read-only, the overall charge cannot be written, so the download is
    // refused. Once the scope ends it is allowed, and 5 - 1 = 4 is stored.
    testing::ReadOnlyConfig read_only(root_);
    ASSERT_TRUE(read_only.ok());
    EXPECT_FALSE(ratios.MayDownload(Physical("a")));
  }
  EXPECT_TRUE(ratios.MayDownload(Physical("a")));
  EXPECT_EQ(Key("USER=u", "RatiosCredit"), "4.000000");
}

TEST_F(RatiosTest, FilesPerSessionWithHalfACredit) {
  // There is no Ratios key, so the type falls back to FilesPerSession; half a credit is less than
  // the one file a download costs.
  Start("[USER=u]\nRatiosEnable=YES\nRatiosCredit=0.5\n");
  WriteHostFile("a", 10);
  RFTPRatios ratios;
  ratios.Begin(User("u"));
  EXPECT_EQ(ratios.type(), RatioType::kFilesPerSession);
  EXPECT_FALSE(ratios.MayDownload(Physical("a")));
  // In a per-file type the byte count is irrelevant: any upload earns one file, so 0.5 becomes
  // 1.5. One download takes it back to 0.5, and the next download is refused.
  ratios.Earn(123456);
  EXPECT_DOUBLE_EQ(ratios.Credit(), 1.5);
  EXPECT_TRUE(ratios.MayDownload(Physical("a")));
  EXPECT_FALSE(ratios.MayDownload(Physical("a")));
  EXPECT_EQ(Key("USER=u", "RatiosCredit"), "0.5") << "session credit is never written";
}

TEST_F(RatiosTest, BytesPerSessionNeedsARegularFile) {
  // The lowercase type name is still recognised. The 101-byte file passes with 100 credit and
  // leaves -1; Refund brings it back to 100.
  Start("[USER=u]\nRatiosEnable=YES\nRatios=bytespersession\nRatiosCredit=100\n");
  WriteHostFile("dir/small", 101);
  RFTPRatios ratios;
  ratios.Begin(User("u"));
  EXPECT_EQ(ratios.type(), RatioType::kBytesPerSession);
  EXPECT_FALSE(ratios.MayDownload(Physical("dir"))) << "a directory";
  EXPECT_FALSE(ratios.MayDownload(Physical("missing")));
  EXPECT_TRUE(ratios.MayDownload(Physical("dir\\small"))) << "size - 1 <= credit";
  EXPECT_DOUBLE_EQ(ratios.Credit(), -1);
  ratios.Refund();
  EXPECT_DOUBLE_EQ(ratios.Credit(), 100);
}

TEST_F(RatiosTest, FreeFilesAreNeverCharged) {
  Start("[RATIOS]\nFree1=*.txt\n[USER=u]\nRatiosEnable=YES\nRatios=FilesOverall\n");
  WriteHostFile("read.txt", 5);
  RFTPRatios ratios;
  ratios.Begin(User("u"));
  // A file matching a Free mask passes with no credit set at all, and the later Refund writes
  // nothing.
  EXPECT_TRUE(ratios.MayDownload(Physical("read.txt")));
  ratios.Refund();
  EXPECT_EQ(Key("USER=u", "RatiosCredit"), "<missing>");
}

TEST_F(RatiosTest, UnsetOrZeroPartsCountAsOne) {
  const struct {
    const char* parts;
    double factor;
  } kCases[] = {
      {"", 1},
      {"RatioUp=0\nRatioDown=4\n", 4},
      {"RatioUp=2\nRatioDown=x\n", 0.5},
      {"RatioUp=-2\nRatioDown=6\n", 6},
      {"RatioUp=4\nRatioDown=6\n", 1.5},
  };
  for (const auto& c : kCases) {
    // Start is called again for each case, so no case sees another case's INI.
    Start(std::string("[USER=u]\nRatiosEnable=YES\n") + c.parts);
    RFTPRatios ratios;
    ratios.Begin(User("u"));
    EXPECT_DOUBLE_EQ(ratios.factor(), c.factor) << c.parts;
  }
}

TEST_F(RatiosTest, OffWithoutRatiosOrSecurity) {
  Start("[USER=u]\nRatiosEnable=YES\n[USER=none]\nNote=x\n");
  RFTPRatios ratios;
  // "none" has no RatiosEnable, so ratios are off and every download passes, even one of a missing
  // file.
  ratios.Begin(User("none"));
  EXPECT_FALSE(ratios.enabled());
  EXPECT_TRUE(ratios.MayDownload(Physical("missing")));

  // With the store gone, Begin also leaves ratios off and MayDownload still allows.
  store_.reset();
  ratios.Begin({"u", 0, 3, true});
  EXPECT_FALSE(ratios.enabled());
  EXPECT_TRUE(ratios.MayDownload(Physical("missing")));
}

}  // namespace
}  // namespace tovrik
