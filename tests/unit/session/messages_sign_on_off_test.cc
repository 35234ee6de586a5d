// The sign-on/sign-off table over a real configuration file and real
// message files on drive T:, answered through the real account store: the
// loading rules, the per-address choice with its fall-back to every address,
// the 900-second caches, and the greeting and sign-off replies built from it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accounts/account_query.h"
#include "accounts/rftps_security.h"
#include "platform/clock.h"
#include "platform/files/temp_drive.h"
#include "session/messages/message_replies.h"
#include "session/messages/sign_on_off_table.h"
#include "session/messages_test_support.h"

namespace tovrik {
namespace {

using Lines = std::vector<std::string>;
using testing::FixedSource;

constexpr uint32_t kHome1 = 0x0A000001;  // 10.0.0.1, IP1
constexpr uint32_t kHome2 = 0x0A000002;  // 10.0.0.2, IP2
constexpr uint32_t kHome3 = 0x0A000003;  // 10.0.0.3, IP3 without an entry
constexpr uint32_t kHome7 = 0x0A000007;  // 10.0.0.7, IP7
constexpr const char* kBanner = "Tovrik FTP-Server v2.5n for WinSock ready...";

constexpr const char* kHomes =
    "[IP-HOMES]\n"
    "IP1=10.0.0.1\n"
    "IP2=10.0.0.2,second\n"
    "IP3=10.0.0.3\n"
    "IP7=10.0.0.7\n";

class SignOnOffTest : public platform::TempDrive {
 protected:
  void SetUp() override {
    TempDrive::SetUp();
    platform::SetProcessClock(&clock_);
  }

  void TearDown() override {
    store_.reset();
    ProcessSignOnOffTable().Clear();
    platform::SetProcessClock(nullptr);
    TempDrive::TearDown();
  }

  // Writes the configuration, loads the table from it and puts a store
  // over it that answers the sign-on/sign-off questions from the table.
  void Start(const std::string& signonoff) {
    MakeFile("TOVRIK.INI", std::string(kHomes) + "[SIGNONOFF]\n" + signonoff);
    store_.reset();
    store_ = std::make_unique<RFTPSSecurity>(Host("TOVRIK.INI"), nullptr);
    store_->SetMessageFileChooser(ChooseMessageFile);
    LoadSignOnOffTable(IniFile::ForPath(Host("TOVRIK.INI")));
  }

  static Lines SignOn(uint32_t host_ip) {
    return GetMessageLines(MessageFileKind::kSignOn, host_ip);
  }
  static Lines SignOff(uint32_t host_ip) {
    return GetMessageLines(MessageFileKind::kSignOff, host_ip);
  }

  void AdvanceSeconds(int seconds) { clock_.AdvanceMs(int64_t{seconds} * 1000); }

  platform::ManualClock clock_;
  std::unique_ptr<RFTPSSecurity> store_;
  FixedSource source_;
};

TEST_F(SignOnOffTest, LoadingKeysEntriesByIpHomeAndSkipsWhatNamesNothing) {
  Start(
      "MessageFiles1=-1|T:\\all_on.txt|T:\\all_off.txt\n"
      "MessageFiles2=2|T:\\two_on.txt|\n"
      "MessageFiles3=7||/srv/seven_off.txt\n"
      "MessageFiles4=5|T:\\five_on.txt|T:\\five_off.txt\n"  // no IP home 5
      "MessageFiles5=1|T:\\one_on.txt\n"                    // one separator only
      "MessageFiles6=1||\n"                                 // no file at all
      "MessageFiles7=2|T:\\dup_on.txt|T:\\dup_off.txt\n"    // the first entry wins
      "MessageFiles8=3|T:\\a|T:\\b|c\n"                     // the rest is the sign-off file
      "MessageFiles10=1|T:\\beyond.txt|\n");                // after the gap
  struct Case {
    MessageFileKind kind;
    uint32_t host_ip;
    std::optional<std::string> file;
  };
  const MessageFileKind on = MessageFileKind::kSignOn;
  const MessageFileKind off = MessageFileKind::kSignOff;
  const Case cases[] = {
      {on, 0, "T:\\all_on.txt"},      {off, 0, "T:\\all_off.txt"},
      {on, kHome2, "T:\\two_on.txt"}, {off, kHome2, std::nullopt},  // choosing never falls back
      {on, kHome7, std::nullopt},     {off, kHome7, "C:\\srv\\seven_off.txt"},
      {on, kHome1, std::nullopt},     {on, 0x0A000005, std::nullopt},
      {off, kHome3, "T:\\b|c"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseMessageFile(c.kind, c.host_ip), c.file) << std::hex << c.host_ip;

  // The store hands the choice out as its answer.
  AccountQuery query;
  query.Code = TVRK_SignOnMes;
  query.HostIp = kHome2;
  HandleAccountQuery(query);
  EXPECT_EQ(query.Result, 1);
  EXPECT_EQ(query.AuxText(), "T:\\two_on.txt");
}

TEST_F(SignOnOffTest, TableNeverLoadedChoosesNothing) {
  MakeFile("all_on.txt", "hello\n");
  Start("MessageFiles1=-1|T:\\all_on.txt|\n");
  ProcessSignOnOffTable().Clear();
  EXPECT_EQ(ChooseMessageFile(MessageFileKind::kSignOn, 0), std::nullopt);
  EXPECT_EQ(GreetingReplyLines(source_), Lines{std::string("220 ") + kBanner});
}

TEST_F(SignOnOffTest, SignOnFileOfThreeLinesGivesFourGreetingLines) {
  MakeFile("on.txt", "Welcome %name from %ip\nsecond line, 100%%\r\nlast line\n");
  Start("MessageFiles1=-1|T:\\on.txt|\n");
  source_.host_ip = kHome1;
  const Lines expected = {
      std::string("220-") + kBanner,
      "220-Welcome BOB from 192.0.2.7",
      "220-second line, 100%%",
      "220 last line",
  };
  EXPECT_EQ(GreetingReplyLines(source_), expected);
}

TEST_F(SignOnOffTest, GreetingIsTheBannerAloneWithoutSignOnLines) {
  MakeFile("empty.txt", "");
  struct Case {
    const char* what;
    const char* signonoff;
  };
  const Case cases[] = {
      {"no entry", "MessageFiles1=2|T:\\x.txt|\n"},
      {"missing file", "MessageFiles1=-1|T:\\missing.txt|\n"},
      {"empty file", "MessageFiles1=-1|T:\\empty.txt|\n"},
  };
  for (const Case& c : cases) {
    Start(c.signonoff);
    EXPECT_EQ(GreetingReplyLines(source_), Lines{std::string("220 ") + kBanner}) << c.what;
  }
}

TEST_F(SignOnOffTest, SignOffLinesOrGoodbye) {
  MakeFile("off.txt", "Bye %name\nSee you\n");
  Start("MessageFiles1=-1||T:\\off.txt\nMessageFiles2=2||T:\\missing.txt\n");
  source_.host_ip = kHome1;
  EXPECT_EQ(SignoffReplyLines(source_), (Lines{"221-Bye BOB", "221 See you"}));
  source_.host_ip = kHome2;  // its own file cannot be read: no lines at all
  EXPECT_EQ(SignoffReplyLines(source_), Lines{"221 Goodbye!"});
}

TEST_F(SignOnOffTest, AddressWithoutItsOwnEntryUsesTheEntryForEveryAddress) {
  MakeFile("all_on.txt", "for everybody\n");
  MakeFile("all_off.txt", "bye everybody\n");
  MakeFile("two_on.txt", "for home two\n");
  Start(
      "MessageFiles1=-1|T:\\all_on.txt|T:\\all_off.txt\n"
      "MessageFiles2=2|T:\\two_on.txt|\n");
  EXPECT_EQ(SignOn(kHome2), Lines{"for home two"});
  EXPECT_EQ(SignOn(kHome3), Lines{"for everybody"});
  EXPECT_EQ(SignOn(0x0B000001), Lines{"for everybody"});  // not an IP home at all
  EXPECT_EQ(SignOff(kHome2), Lines{"bye everybody"});     // its entry has no sign-off file
  EXPECT_EQ(SignOn(0), Lines{"for everybody"});
}

TEST_F(SignOnOffTest, LongLinesAreCutAt194Characters) {
  MakeFile("on.txt", std::string(300, 'a') + "\n" + std::string(194, 'b') + "\nnext\n");
  Start("MessageFiles1=-1|T:\\on.txt|\n");
  EXPECT_EQ(SignOn(kHome1), (Lines{std::string(194, 'a'), std::string(194, 'b'), "next"}));
}

TEST_F(SignOnOffTest, CachedLinesLastNineHundredSeconds) {
  MakeFile("two_on.txt", "old two\n");
  Start("MessageFiles1=2|T:\\two_on.txt|\n");
  EXPECT_EQ(SignOn(kHome2), Lines{"old two"});
  MakeFile("two_on.txt", "new two\n");
  AdvanceSeconds(899);
  EXPECT_EQ(SignOn(kHome2), Lines{"old two"});
  AdvanceSeconds(1);
  EXPECT_EQ(SignOn(kHome2), Lines{"new two"});
}

TEST_F(SignOnOffTest, FallBackFollowsTheExpiryOfTheEntryForEveryAddress) {
  MakeFile("all_on.txt", "old all\n");
  Start("MessageFiles1=-1|T:\\all_on.txt|\n");
  EXPECT_EQ(SignOn(0), Lines{"old all"});
  AdvanceSeconds(500);
  EXPECT_EQ(SignOn(kHome3), Lines{"old all"});  // remembered as having no entry of its own
  MakeFile("all_on.txt", "new all\n");
  AdvanceSeconds(399);
  EXPECT_EQ(SignOn(kHome3), Lines{"old all"});
  AdvanceSeconds(1);  // the lines for every address are 900 s old now
  EXPECT_EQ(SignOn(kHome3), Lines{"new all"});
}

TEST_F(SignOnOffTest, CachesAreKeptApartByKind) {
  MakeFile("same.txt", "one file\n");
  Start("MessageFiles1=-1|T:\\same.txt|\n");
  EXPECT_EQ(SignOn(kHome1), Lines{"one file"});
  EXPECT_EQ(SignOff(kHome1), Lines{});
}

TEST_F(SignOnOffTest, LoadingEmptiesTheCaches) {
  MakeFile("on.txt", "before\n");
  Start("MessageFiles1=-1|T:\\on.txt|\n");
  EXPECT_EQ(SignOn(kHome1), Lines{"before"});
  MakeFile("on.txt", "after\n");
  LoadSignOnOffTable(IniFile::ForPath(Host("TOVRIK.INI")));
  EXPECT_EQ(SignOn(kHome1), Lines{"after"});
}

}  // namespace
}  // namespace tovrik
