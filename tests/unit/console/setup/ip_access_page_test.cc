// The IP-Access setup page against real files: rules written back in the
// order given and renumbered without gaps, comments and unknown keys kept,
// malformed rules refused with nothing written, host-name masks flagged.

#include "console/setup/ip_access_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_test_util.h"

namespace tovrik {
namespace {

using nlohmann::json;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// Three numbered rules sit between a comment line and an unknown key, with a section on each side.
// Any rewrite that moves, drops or duplicates a line outside the rules therefore shows up in the
// whole-file comparisons below.
constexpr char kFixture[] =
    "[GLOBAL]\n"
    "PortNr=2121\n"
    "\n"
    "[IP-ACCESS]\n"
    "; the office first\n"
    "IP1=A,192.168.*.*\n"
    "IP2=D,10.*.*.*\n"
    "IP3=A,*.*.*.*\n"
    "Note=kept\n"
    "\n"
    "[USER=anne]\n"
    "Password=secret\n";

class IpAccessPageTest : public ::testing::Test {
 protected:
  // dir_, path_ and file_ are declared in the order they depend on each other, so file_ is built
  // on the finished path. The fixture is only written in the body, after file_ already exists.
  IpAccessPageTest() : path_(dir_.File("TOVRIK.INI")) { WriteText(path_, kFixture); }

  ConsoleAnswer SaveRules(const json& rules) {
    // The base comes from a fresh load just before each save, so these saves never meet a conflict
    // and only the rules decide the outcome.
    json page = ip_access_page::Load(*file_.Snapshot());
    return ip_access_page::Save(file_, {{"values", {{"IP-ACCESS", rules}}}, {"base", page["base"]}},
                                effects_);
  }

  TempDir dir_;
  std::string path_;
  IniFile file_{path_};
  IpAccessPageEffects effects_;
};

TEST_F(IpAccessPageTest, RulesAreWrittenInTheGivenOrderWithoutGaps) {
  struct Case {
    json rules;
    const char* section;  // the IP-ACCESS section's lines afterwards
  };
  const std::vector<Case> cases = {
      // The deny rule moved up.
      {{"D,10.*.*.*", "A,192.168.*.*", "A,*.*.*.*"},
       "; the office first\nIP1=D,10.*.*.*\nIP2=A,192.168.*.*\nIP3=A,*.*.*.*\nNote=kept\n"},
      // The middle rule removed: IP3 becomes IP2 and no IP3 is left behind.
      {{"A,192.168.*.*", "A,*.*.*.*"},
       "; the office first\nIP1=A,192.168.*.*\nIP2=A,*.*.*.*\nNote=kept\n"},
      // A rule added at the end.
      {{"A,192.168.*.*", "D,10.*.*.*", "A,*.*.*.*", "D,*.example.org"},
       "; the office first\nIP1=A,192.168.*.*\nIP2=D,10.*.*.*\nIP3=A,*.*.*.*\nNote=kept\n"
       "IP4=D,*.example.org\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules.dump());
    // Rewritten for each case because the previous case's save changed the file.
    WriteText(path_, kFixture);
    int reloads = 0;
    effects_.reload_accounts = [&] { ++reloads; };
    ConsoleAnswer answer = SaveRules(c.rules);
    ASSERT_EQ(answer.status, 200) << answer.body;
    std::string expected = kFixture;
    // The replaced span runs from the comment line up to the newline of the blank line before
    // [USER=anne]. Each case's section must therefore end with Note=kept, and the blank line and
    // the user section stay as in the fixture. The third case shows a new IP4 placed after
    // Note=kept.
    size_t begin = expected.find("; the office");
    size_t end = expected.find("\n[USER=anne]");
    expected.replace(begin, end - begin, std::string(c.section));
    EXPECT_EQ(ReadText(path_), expected);
    EXPECT_EQ(reloads, 1);
  }
}

TEST_F(IpAccessPageTest, MalformedRulesAreRefusedAndNothingIsWritten) {
  // The bad rule always comes second, after a valid one, so the message must give its position
  // counted from 1. The valid rule must not reach the file either.
  for (const char* bad : {"X,1.2.3.4", "A,", "D,  ", "a,1.2.3.4", "A1.2.3.4", "A,1\n2", ""}) {
    SCOPED_TRACE(bad);
    ConsoleAnswer answer = SaveRules({"D,10.*.*.*", bad});
    EXPECT_EQ(answer.status, 422);
    json body = json::parse(answer.body);
    EXPECT_EQ(body["field"], "IP-ACCESS");
    EXPECT_NE(body["message"].get<std::string>().find("rule 2"), std::string::npos);
    EXPECT_EQ(ReadText(path_), kFixture);
  }
}

TEST_F(IpAccessPageTest, HandEditedRulesRefuseTheSave) {
  json page = ip_access_page::Load(*file_.Snapshot());
  std::string edited = kFixture;
  // Both strings are 8 characters, so only the mask's second octet changes and the rest of the
  // file keeps its layout.
  edited.replace(edited.find("IP2=D,10"), 8, "IP2=D,11");
  WriteText(path_, edited);
  testing::AgeFile(path_);
  ConsoleAnswer answer = ip_access_page::Save(
      file_, {{"values", {{"IP-ACCESS", {"A,*.*.*.*"}}}}, {"base", page["base"]}}, effects_);
  EXPECT_EQ(answer.status, 409);
  EXPECT_EQ(ReadText(path_), edited);
}

TEST(IpAccessMasks, HostNameMasksHaveALetterAfterTheFirstCharacter) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"*.example.org", true}, {"ftp.*", true},      {"10.*.*.*", false}, {"192.168", false},
      {"10.0.5-9.*", false},   {"a10.1.1.1", false}, {"1a", true},
  };
  for (const auto& [mask, host] : cases)
    EXPECT_EQ(ip_access_page::IsHostNameMask(mask), host) << mask;
  // Load also accepts a document parsed from text. Its info holds one flag per rule in file order,
  // all false for the fixture's numeric masks.
  json page = ip_access_page::Load(IniDocument::Parse(kFixture));
  EXPECT_EQ(page["info"]["IP-ACCESS"]["host_names"], json::array({false, false, false}));
}

}  // namespace
}  // namespace tovrik
