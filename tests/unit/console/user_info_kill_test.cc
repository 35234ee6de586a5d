// Blocking and disabling by the kill command: the rules move down, an empty
// IP-ACCESS also gets the allow-all rule, Enable=NO goes into the account's
// section, and every other byte of the file stays where it was.
#include "console/user_info_kill.h"

#include <gtest/gtest.h>

#include <string>

#include "config/config_test_util.h"
#include "config/ini_file.h"

namespace tovrik {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

KillSettings Block(const std::string& address) {
  KillSettings kill;
  kill.address = address;
  kill.block = true;
  return kill;
}

KillSettings Disable(const std::string& user) {
  KillSettings kill;
  kill.user_name = user;
  kill.disable = true;
  return kill;
}

class KillSettingsTest : public ::testing::Test {
 protected:
  // Writes `before`, applies `kill` and returns the file's text.
  std::string After(const std::string& before, const KillSettings& kill, bool* wrote = nullptr) {
    std::string path = dir_.File("TOVRIK.INI");
    WriteText(path, before);
    bool written = WriteKillSettings(IniFile::ForPath(path), kill);
    if (wrote) *wrote = written;
    return ReadText(path);
  }
  TempDir dir_;
};

TEST_F(KillSettingsTest, BlockKeepsEveryOtherLineByteForByte) {
  const std::string head =
      "; operator notes: keep this comment\r\n"
      "[GLOBAL]\r\n"
      "PortNr=2121\r\n"
      "SomeFutureKey = odd  spacing\r\n"
      "[IP-ACCESS]\r\n";
  const std::string tail =
      "[USER=alice]\r\n"
      "Password=secret\r\n"
      "X-Unknown=kept\r\n";
  bool wrote = false;
  std::string after = After(head + tail, Block("127.*.*.*"), &wrote);
  EXPECT_TRUE(wrote);
  EXPECT_EQ(head + "IP1=D,127.*.*.*\r\nIP2=A,*.*.*.*\r\n" + tail, after);
}

TEST_F(KillSettingsTest, BlockMovesEveryRuleDownOneKey) {
  std::string after =
      After("[IP-ACCESS]\nIP1=D,10.*.*.*\nIP2=A,*.*.*.*\nNote=x\n[GLOBAL]\nPortNr=21\n",
            Block("150.1.*.*"));
  EXPECT_EQ(
      "[IP-ACCESS]\nIP1=D,150.1.*.*\nIP2=D,10.*.*.*\nNote=x\nIP3=A,*.*.*.*\n[GLOBAL]\nPortNr=21\n",
      after);
}

TEST_F(KillSettingsTest, MissingSectionIsCreatedWithTheAllowAllRule) {
  std::string after = After("[GLOBAL]\nPortNr=21\n", Block("200.1.2.*"));
  // The writer puts an empty line before a section it adds.
  EXPECT_EQ("[GLOBAL]\nPortNr=21\n\n[IP-ACCESS]\nIP1=D,200.1.2.*\nIP2=A,*.*.*.*\n", after);
}

TEST_F(KillSettingsTest, DisableWritesEnableNoInTheAccountsSection) {
  std::string after =
      After("[USER=alice]\nPassword=secret\nEnable=YES\n[GLOBAL]\nPortNr=21\n", Disable("ALICE"));
  EXPECT_EQ("[USER=alice]\nPassword=secret\nEnable=NO\n[GLOBAL]\nPortNr=21\n", after);
}

TEST_F(KillSettingsTest, NothingCheckedOrNoUserWritesNothing) {
  const std::string before = "[GLOBAL]\nPortNr=21\n";
  bool wrote = true;
  EXPECT_EQ(before, After(before, KillSettings{}, &wrote));
  EXPECT_FALSE(wrote);
  EXPECT_EQ(before, After(before, Disable(""), &wrote));
  EXPECT_FALSE(wrote);
}

}  // namespace
}  // namespace tovrik
