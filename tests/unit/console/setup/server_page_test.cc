// The FTP-Server setup page against real files: one change through the page
// gives exactly the expected file (comments, unknown keys and other sections
// kept), a field that does not parse writes nothing, and a hand edit made
// after the page was loaded refuses the save.

#include "console/setup/server_page.h"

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

// Switches are spelled ON, YES and FALSE, and a comment comes before any section. RATIOS and USER
// sections follow, so a save must leave untouched every line it has no reason to rewrite.
constexpr char kFixture[] =
    "; Tovrik configuration, kept by hand\n"
    "[GLOBAL]\n"
    "Version=2.5.13.0\n"
    "; the port our clients know\n"
    "PortNr=2121\n"
    "MaxNrUsers=10\n"
    "CheckAnonPass=ON\n"
    "SpeedLimit=51200\n"
    "MyOwnKey=keep me\n"
    "DirCacheEnable=YES\n"
    "DirCacheSize=25\n"
    "DirCacheTime=600\n"
    "AntiHammer=FALSE\n"
    "AntiHammerWindow=30\n"
    "AntiHammerTries=4\n"
    "AntiHammerBlock=300\n"
    "\n"
    "[RATIOS]\n"
    "; masks without ratio\n"
    "Free1=*.txt\n"
    "Unknown=1\n"
    "\n"
    "[USER=anne]\n"
    "Password=secret\n";

// Replaces only the first match. A missing `from` fails the test but still returns the text
// unchanged, so the comparison that follows still runs.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class ServerPageTest : public ::testing::Test {
 protected:
  ServerPageTest() : path_(dir_.File("TOVRIK.INI")) { WriteText(path_, kFixture); }

  // Loads the page, sets `field`, saves.
  ConsoleAnswer SaveWith(const std::string& field, const json& value) {
    json page = server_page::Load(*file_.Snapshot());
    // Only one field changes; the rest go back as loaded and must leave their lines alone.
    page["values"][field] = value;
    return server_page::Save(file_, {{"values", page["values"]}, {"base", page["base"]}}, effects_);
  }

  TempDir dir_;
  std::string path_;
  IniFile file_{path_};
  ServerPageEffects effects_;
};

struct GoldenCase {
  const char* field;
  json value;
  // An empty from means the file must stay exactly the fixture; an empty to means that line is
  // removed.
  const char* from;  // in the fixture
  const char* to;
};

TEST_F(ServerPageTest, OneChangeGivesExactlyTheExpectedFile) {
  // SpeedLimit is entered in KB/s and stored in bytes: 100 gives 102400, 0.333 gives 340 from
  // 340.992, and 0.001 removes the key. AntiHammerBlock is entered in minutes and stored in
  // seconds, so 2 gives 120. A cache size of 400 is stored as 150 and a time of 2 as 5. An empty
  // MaxNrUsers and a PortNr equal to its default of 21 delete the key. A new IP-HOMES section goes
  // at the end, without the space after the comma.
  const std::vector<GoldenCase> cases = {
      {"MaxNrUsers", "20", "MaxNrUsers=10\n", "MaxNrUsers=20\n"},
      {"MaxNrUsers", "", "MaxNrUsers=10\n", ""},
      {"SpeedLimit", "100", "SpeedLimit=51200\n", "SpeedLimit=102400\n"},
      {"SpeedLimit", "0.333", "SpeedLimit=51200\n", "SpeedLimit=340\n"},
      {"SpeedLimit", "0.001", "SpeedLimit=51200\n", ""},
      // Within the display's rounding of 50 KB/s: not rewritten.
      {"SpeedLimit", "50.0019", "", ""},
      {"CheckAnonPass", false, "CheckAnonPass=ON\n", "CheckAnonPass=NO\n"},
      {"PortNr", "21", "PortNr=2121\n", ""},
      {"Security", false, "AntiHammerBlock=300\n", "AntiHammerBlock=300\nSecurity=OFF\n"},
      {"AntiHammerBlock", "2", "AntiHammerBlock=300\n", "AntiHammerBlock=120\n"},
      {"AntiHammerTries", "0", "", ""},  // below 1: the built-in 4 again
      {"DirCacheSize", "400", "DirCacheSize=25\n", "DirCacheSize=150\n"},
      {"DirCacheTime", "2", "DirCacheTime=600\n", "DirCacheTime=5\n"},
      {"DirCacheEnable", false, "DirCacheEnable=YES\n", "DirCacheEnable=NO\n"},
      {"RATIOS", json::array({"*.txt", "*.diz"}), "Unknown=1\n", "Unknown=1\nFree2=*.diz\n"},
      {"RATIOS", json::array(), "Free1=*.txt\n", ""},
      {"IP-HOMES", json::array({"127.0.0.1, loop"}), "Password=secret\n",
       "Password=secret\n\n[IP-HOMES]\nIP1=127.0.0.1,loop\n"},
      {"ConsolePort", "2190", "AntiHammerBlock=300\n", "AntiHammerBlock=300\nConsolePort=2190\n"},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.value.dump());
    // Each case starts from the fixture, since the previous save changed the file.
    WriteText(path_, kFixture);
    ConsoleAnswer answer = SaveWith(c.field, c.value);
    EXPECT_EQ(answer.status, 200) << answer.body;
    std::string expected = *c.from ? Replaced(kFixture, c.from, c.to) : kFixture;
    EXPECT_EQ(ReadText(path_), expected);
  }
}

TEST_F(ServerPageTest, AFieldThatDoesNotParseAppliesNothingAndIsNamed) {
  // Each value is refused: non-numbers, MaxNrUsers 1000, a port above 65535, a negative or too
  // large speed, a cache size of 0 (although 400 is clamped), an octet above 255, an unknown
  // upload mode, a newline in LinkFile, and a string where Security takes a boolean.
  const std::vector<std::pair<const char*, json>> cases = {
      {"MaxNrUsers", "ten"},
      {"MaxNrUsers", "1000"},
      {"PortNr", "70000"},
      {"PortNr", "x"},
      {"SpeedLimit", "fast"},
      {"SpeedLimit", "-5"},
      {"SpeedLimit", "9766"},
      {"DirCacheSize", "0"},
      {"DirCacheTime", "10000000"},
      {"AntiHammerWindow", "soon"},
      {"IP-HOMES", json::array({"300.1.1.1"})},
      {"OpenFilesUploadMode", "Sometimes"},
      {"LinkFile", "a\nb"},
      {"Security", "yes"},
  };
  for (const auto& [field, value] : cases) {
    SCOPED_TRACE(std::string(field) + " = " + value.dump());
    json page = server_page::Load(*file_.Snapshot());
    page["values"]["MaxNrUsers"] = "20";  // a good change that must not be applied either
    page["values"][field] = value;
    int security_calls = 0;
    // Counted to show that a refused save also leaves the running server's security alone.
    effects_.set_security = [&](bool) { ++security_calls; };
    ConsoleAnswer answer =
        server_page::Save(file_, {{"values", page["values"]}, {"base", page["base"]}}, effects_);
    EXPECT_EQ(answer.status, 422);
    EXPECT_EQ(json::parse(answer.body)["field"], field);
    EXPECT_EQ(ReadText(path_), kFixture);
    EXPECT_EQ(security_calls, 0);
  }
}

TEST_F(ServerPageTest, DisabledCacheDoesNotCheckItsLimits) {
  // With the cache switched off, the unparsable size is neither checked nor written; only the
  // enable line changes.
  json page = server_page::Load(*file_.Snapshot());
  page["values"]["DirCacheEnable"] = false;
  page["values"]["DirCacheSize"] = "none";
  ConsoleAnswer answer =
      server_page::Save(file_, {{"values", page["values"]}, {"base", page["base"]}}, effects_);
  EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(ReadText(path_), Replaced(kFixture, "DirCacheEnable=YES", "DirCacheEnable=NO"));
}

TEST_F(ServerPageTest, HandEditOfAPageKeyRefusesTheSaveOthersDoNot) {
  struct Case {
    const char* from;
    const char* to;
    const char* refused;  // the key named, or "" when the save goes ahead
  };
  // Conflicts name keys as [SECTION]Key. All RATIOS masks count as the single entry
  // "[RATIOS]Free*", and a section added by hand is named by its bracketed name alone.
  const std::vector<Case> cases = {
      {"PortNr=2121\n", "PortNr=2200\n", "[GLOBAL]PortNr"},
      {"Free1=*.txt\n", "Free1=*.zip\n", "[RATIOS]Free*"},
      {"Password=secret\n", "[IP-HOMES]\nIP1=10.0.0.1\n", "[IP-HOMES]"},
      // Keys the page does not write: the server's own, another section's.
      {"MyOwnKey=keep me\n", "MyOwnKey=keep me\nReloadSettings=TRUE\n", ""},
      {"Password=secret\n", "Password=secret\nCredit=5\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    WriteText(path_, kFixture);
    json page = server_page::Load(*file_.Snapshot());
    page["values"]["MaxNrUsers"] = "20";
    std::string hand_edited = Replaced(kFixture, c.from, c.to);
    WriteText(path_, hand_edited);
    testing::AgeFile(path_);
    ConsoleAnswer answer =
        server_page::Save(file_, {{"values", page["values"]}, {"base", page["base"]}}, effects_);
    if (*c.refused) {
      EXPECT_EQ(answer.status, 409);
      EXPECT_EQ(json::parse(answer.body)["changed"], json::array({c.refused}));
      EXPECT_EQ(ReadText(path_), hand_edited);
    } else {
      EXPECT_EQ(answer.status, 200) << answer.body;
      // Hand edits to keys the page does not manage survive, and the page's own change is applied
      // on top of them.
      EXPECT_EQ(ReadText(path_), Replaced(hand_edited, "MaxNrUsers=10", "MaxNrUsers=20"));
    }
  }
}

TEST_F(ServerPageTest, SaveAppliesToTheRunningServerInOrder) {
  std::vector<std::string> calls;
  // Each effect records its arguments, so the test checks both the order of the calls and what
  // each one receives.
  effects_.update_server = [&](const std::vector<RIPHomeStr>& homes, bool only, uint16_t port) {
    calls.push_back("server " + std::to_string(port) + " " + std::to_string(homes.size()) +
                    (only ? " only" : ""));
  };
  effects_.reread_server = [&] { calls.push_back("reread"); };
  effects_.apply_switches = [&](const GlobalSettings& s) {
    calls.push_back("switches " + std::to_string(s.speed_limit));
  };
  effects_.set_security = [&](bool on) { calls.push_back(on ? "security on" : "security off"); };
  effects_.configure_dir_cache = [&](DirCacheLimits l) {
    calls.push_back("cache " + std::to_string(l.entries) + " " + std::to_string(l.max_age_seconds));
  };
  effects_.reload_accounts = [&] { calls.push_back("accounts"); };

  json page = server_page::Load(*file_.Snapshot());
  page["values"]["SpeedLimit"] = "100";
  page["values"]["PortNr"] = "2200";
  ConsoleAnswer answer =
      server_page::Save(file_, {{"values", page["values"]}, {"base", page["base"]}}, effects_);
  ASSERT_EQ(answer.status, 200) << answer.body;
  // The fixture has no IP homes, so the server update gets an empty list with the flag off. The
  // switches carry 100 KB/s as 102400 bytes, and the cache limits come from the file's 25 and 600.
  // set_security is not called while Security stays as loaded.
  EXPECT_EQ(calls, (std::vector<std::string>{"server 2200 0", "reread", "switches 102400",
                                             "cache 25 600", "accounts"}));

  calls.clear();
  // Reloaded after the first save, so the speed stays at 102400 and only Security changes.
  page = server_page::Load(*file_.Snapshot());
  page["values"]["Security"] = false;
  answer = server_page::Save(file_, {{"values", page["values"]}, {"base", page["base"]}}, effects_);
  ASSERT_EQ(answer.status, 200) << answer.body;
  // Off: no store left to reload.
  EXPECT_EQ(calls, (std::vector<std::string>{"server 2121 0", "reread", "switches 102400",
                                             "security off", "cache 25 600"}));
}

TEST_F(ServerPageTest, LoadShowsValuesAsTheFormTakesThemAndWhereTheyComeFrom) {
  json page = server_page::Load(*file_.Snapshot());
  // Stored values are converted for the form: 51200 bytes become "50.000" KB/s, 300 seconds become
  // "5" minutes, and ON becomes true. Info tells whether a key is in the file, its default and
  // whether it needs a restart. Base keys are "[SECTION]Key" and hold null for a key that is
  // absent.
  EXPECT_EQ(page["values"]["SpeedLimit"], "50.000");
  EXPECT_EQ(page["values"]["AntiHammerBlock"], "5");
  EXPECT_EQ(page["values"]["CheckAnonPass"], true);
  EXPECT_EQ(page["values"]["RATIOS"], json::array({"*.txt"}));
  EXPECT_EQ(page["info"]["PortNr"]["present"], true);
  EXPECT_EQ(page["info"]["LinkFile"]["present"], false);
  EXPECT_EQ(page["info"]["PortNr"]["default"], "21");
  EXPECT_EQ(page["info"]["ConsolePort"]["restart"], true);
  EXPECT_EQ(page["base"]["[GLOBAL]PortNr"], "2121");
  EXPECT_TRUE(page["base"]["[GLOBAL]LinkFile"].is_null());
}

}  // namespace
}  // namespace tovrik
