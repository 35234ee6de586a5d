// The text variables: every name with its value and format, the "%" rules,
// the matching order and the length limit, read from a fixed session, driven
// server counters, a session registry holding stand-in sessions and a manual
// clock in a fixed time zone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accounts/rftps_security.h"
#include "platform/clock.h"
#include "platform/files/temp_drive.h"
#include "server/server_state.h"
#include "server/session_registry.h"
#include "session/messages/expand_variables.h"
#include "session/messages/variable_table.h"
#include "session/messages_test_support.h"

namespace tovrik {
namespace {

namespace fs = std::filesystem;

using testing::FixedSource;
using testing::kMessagesNow;
using testing::ZoneGuard;

// The manual clock starts here, so every time-based expectation below is measured from this
// instant.
constexpr time_t kNow = kMessagesNow;
// What a clock reading of 0 or less counts as.
constexpr time_t kWrongClock = 315550800;
constexpr uint32_t kHomeA = 0x0A000001;  // 10.0.0.1, the fixed session's
constexpr uint32_t kHomeB = 0x0A000002;  // 10.0.0.2

// What the registry counts of a session.
class StandInSession : public ServerSession {
 public:
  StandInSession(uint32_t number, std::string user, uint32_t local)
      : number_(number), user_(std::move(user)), local_(local) {}
  uint32_t number() const override { return number_; }
  const std::string& user_name() const override { return user_; }
  uint32_t local_address() const override { return local_; }
  bool anonymous() const override { return false; }
  const std::string& client_address() const override { return address_; }
  void OnSessionSocketEvent(uint32_t, int, int) override {}
  void ResumeAfterHook(uint32_t) override {}

 private:
  uint32_t number_;
  std::string user_;
  uint32_t local_;
  std::string address_ = "192.0.2.99";
};

class VariablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetProcessClock(&clock_);
    saved_ = Server().counters;
    saved_max_users_ = Server().max_users;
    ServerCounters& c = Server().counters;
    c.sessions = 5;
    c.anonymous_sessions = 2;
    c.logins = 42;
    c.next_session_number = 11;
    std::fill(std::begin(c.hour_counts), std::end(c.hour_counts), 0);
    c.hour_counts[1] = 6;
    c.hour_counts[23] = 3;
    c.kb_uploaded = 1536.4;
    c.kb_downloaded = 2047.6;
    c.files_downloaded = 12;
    c.files_uploaded = 3;
    // 2 days 3 h 4 min 5 s before now, which is 183845 s and gives %ServerDays to %ServerSecs as
    // 2, 3, 4 and 5.
    c.start_time = kNow - (2 * 86400 + 3 * 3600 + 4 * 60 + 5);
    Server().max_users = 20;
    // Against these, %UAnonThisIP expects 2 for kHomeA, so "ANONYMOUS" and "anonymous" both count,
    // and %UThisName expects 1, so only the BOB on kHomeA counts, not the one on kHomeB.
    AddSession("ANONYMOUS", kHomeA);
    AddSession("anonymous", kHomeA);
    AddSession("BOB", kHomeA);
    AddSession("ANONYMOUS", kHomeB);
    AddSession("BOB", kHomeB);
  }

  void TearDown() override {
    for (uint32_t n : numbers_) SessionRegistry::Get().Destroy(n);
    Server().counters = saved_;
    Server().max_users = saved_max_users_;
    platform::SetProcessClock(nullptr);
  }

  void AddSession(const std::string& user, uint32_t local) {
    // Numbers start at 90000 and are kept so that TearDown destroys exactly the sessions this
    // fixture added.
    const uint32_t number = 90000 + static_cast<uint32_t>(numbers_.size());
    SessionRegistry::Get().Add(std::make_unique<StandInSession>(number, user, local));
    numbers_.push_back(number);
  }

  std::string Expand(std::string_view text) { return ExpandVariables(text, source_); }

  ZoneGuard zone_{testing::kMessagesZone};
  platform::ManualClock clock_{kNow};
  FixedSource source_;
  ServerCounters saved_;
  // Stays -1 until SetUp saves the real limit.
  int saved_max_users_ = -1;
  std::vector<uint32_t> numbers_;
};

struct Case {
  const char* text;
  const char* expanded;
};

// Each value traces to a field set above: %tconm and %tcons give 62 and 5 from 3725 s, byte counts
// are whole kB cut down (2047 bytes gives 1), %QuotaUsed turns 300000 bytes into 292, and
// %ServerkbDown shows 2047.6 as 2048.
TEST_F(VariablesTest, EveryVariablePrintsItsValue) {
  const Case cases[] = {
      {"%time", "02:14:00"},
      {"%date", "Saturday 05 December, 2026"},
      {"%unow", "5"},
      {"%fup", "3"},
      {"%fdown", "4"},
      {"%ftot", "7"},
      {"%bup", "4"},
      {"%bdown", "1"},
      {"%btot", "6"},  // 7047 bytes: the sum is divided, not the parts
      {"%ip", "192.0.2.7"},
      {"%tconm", "62"},
      {"%tcons", "5"},
      {"%dfree", "10241"},
      {"%disk", "C"},
      {"%dir", "/pub"},
      {"%name", "BOB"},
      {"%uall", "10"},
      {"%u24h", "9"},
      {"%LoggedInAll", "42"},
      {"%MaxUsers", "20"},
      {"%MaxAnonymous", "-1"},  // no account store to ask
      {"%UAnonAll", "2"},
      {"%UAnonThisIP", "2"},
      {"%UNonAnonAll", "3"},
      {"%UNonAnonThisIP", "1"},
      {"%UThisName", "1"},
      {"%RatioCredit", "2"},
      {"%RatioUp", "1"},
      {"%RatioDown", "3"},
      {"%QuotaUsed", "292"},
      {"%QuotaLeft", "683"},  // 700000 bytes, not 976 - 292
      {"%QuotaMax", "976"},
      {"%ServerDays", "2"},
      {"%ServerHours", "3"},
      {"%ServerMins", "4"},
      {"%ServerSecs", "5"},
      {"%ServerkbUp", "1536"},
      {"%ServerkbDown", "2048"},
      {"%ServerFilesDown", "12"},
      {"%ServerFilesUp", "3"},
      {"%ServerAvg", "0.019"},  // 3584 kB over 183835 s
      {"%ServerKBps", "0.000"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text), c.expanded) << c.text;
}

// Matching ignores case and takes the first table row whose name starts the text after "%";
// whatever follows the name is copied unchanged, as "%RatioUpDown" giving "1Down" shows.
TEST_F(VariablesTest, NamesMatchInAnyCaseAndAsPrefixes) {
  const Case cases[] = {
      {"%TIME", "02:14:00"},
      {"%Time and %time", "02:14:00 and 02:14:00"},
      {"211-Status for user %Name from %IP:", "211-Status for user BOB from 192.0.2.7:"},
      {"%NAME%name", "BOBBOB"},
      {"%timeout", "02:14:00out"},
      {"%RatioUpDown", "1Down"},
      {"%QuotaMaxUsers", "976Users"},
      {"%ServerFilesUpload", "3load"},
      {"%ipv6", "192.0.2.7v6"},
      // Names that differ only late and in case each find their own row.
      {"%SERVERKBPS", "0.000"},
      {"%serverkbup", "1536"},
      {"%UAnonAllx", "2x"},
      {"%UNonAnonThisIPs", "1s"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text), c.expanded) << c.text;
}

TEST_F(VariablesTest, UnknownVariablesAndPercentSignsStayAsWritten) {
  const Case cases[] = {
      {"50%", "50%"},
      {"100%%", "100%%"},
      {"%", "%"},
      {"%%time", "%%time"},  // the second "%" is taken with the first
      {"%x%time", "%x02:14:00"},
      {"%s%n%d %x %p", "%s%n%d %x %p"},
      {"%tim", "%tim"},  // a name must be there in full
      {"%Nam", "%Nam"},
      {"%u24", "%u24"},
      {"%LoggedIn", "%LoggedIn"},
      {"no variables at all", "no variables at all"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text), c.expanded) << c.text;
}

// Matching takes the first row that fits, so a row whose name begins another row's name must come
// after it; this checks that each name, looked up alone, lands on its own row.
TEST_F(VariablesTest, EveryNameIsReachedBeforeAnyOtherMatchesIt) {
  for (const TextVariable& variable : TextVariables())
    EXPECT_EQ(MatchVariable(variable.name), &variable) << variable.name;
}

TEST_F(VariablesTest, KnownHostNameIsShownInsteadOfTheAddress) {
  source_.host_name = "client.example.net";
  EXPECT_EQ(Expand("%ip"), "client.example.net");
}

// Byte ratio types are shown in kB: 1536 bytes gives 1 and 1048575 bytes gives 1023, while file
// ratio types are shown as they are.
TEST_F(VariablesTest, RatioCreditIsCutAtThePointInSinglePrecision) {
  struct CreditCase {
    RatioType type;
    double credit;
    const char* shown;
  };
  const CreditCase cases[] = {
      {RatioType::kFilesPerSession, 2.9, "2"},
      {RatioType::kBytesPerSession, 1536, "1"},
      {RatioType::kBytesOverall, 1048575, "1023"},
      {RatioType::kFilesOverall, 3, "3"},
      // Single precision cannot hold 2^24 + 1.
      {RatioType::kFilesOverall, 16777217, "16777216"},
      // Printed to six decimals first, then cut.
      {RatioType::kFilesPerSession, 2.9999999, "3"},
      {RatioType::kFilesPerSession, -0.5, "-0"},
  };
  for (const CreditCase& c : cases) {
    source_.ratio_type = c.type;
    source_.credit = c.credit;
    EXPECT_EQ(Expand("%RatioCredit"), c.shown) << c.credit;
  }
}

// A wall time of 0 counts as kWrongClock, so a server start 65 s before it reads 1:5 and a
// connection 10 s before it reads 0:10, while the clock and date variables print placeholders.
TEST_F(VariablesTest, WrongClockShowsPlaceholdersAndCountsFromItsStandIn) {
  clock_.SetWallTime(0);
  Server().counters.start_time = kWrongClock - 65;
  source_.connected_at = kWrongClock - 10;
  EXPECT_EQ(Expand("%time"), "??:??");
  EXPECT_EQ(Expand("%date"), "??? ??????? ??:??:??");
  EXPECT_EQ(Expand("%ServerMins:%ServerSecs"), "1:5");
  EXPECT_EQ(Expand("%tconm:%tcons"), "0:10");
}

// 61 s later the connection is 3786 s old (63:6), and the server's seconds field goes from 5 to 66
// s, which shows as 6.
TEST_F(VariablesTest, TimesFollowTheClock) {
  clock_.AdvanceMs(61 * 1000);
  EXPECT_EQ(Expand("%time %tconm:%tcons %ServerSecs"), "02:15:01 63:6 6");
}

// The expectations fit a divisor of the seconds since start less 10, at least 1: 0, 5 and 10 s all
// divide the 3584 kB by 1, and 12 s divides it by 2.
TEST_F(VariablesTest, AverageRateRightAfterStartUpIsFinite) {
  struct Case {
    int64_t since_start;
    const char* average;
  };
  const Case cases[] = {{0, "3584.000"}, {5, "3584.000"}, {10, "3584.000"}, {12, "1792.000"}};
  for (const Case& c : cases) {
    Server().counters.start_time = kNow - c.since_start;
    EXPECT_EQ(Expand("%ServerAvg"), c.average) << c.since_start;
  }
}

TEST_F(VariablesTest, ExpandedTextStopsAt511Characters) {
  // The 600 characters of plain text are cut to kExpandedTextMax, 511.
  EXPECT_EQ(Expand(std::string(600, 'x')), std::string(511, 'x'));
  source_.view = "/" + std::string(700, 'd');
  // A value that runs past the limit is cut too: "250 " plus the 701-character directory is kept
  // only up to 511 characters.
  const std::string deep = Expand("250 %dir is current");
  EXPECT_EQ(deep.size(), kExpandedTextMax);
  EXPECT_EQ(deep, ("250 " + source_.view).substr(0, 511));
  // A value cut at the limit: only what fits of it is kept.
  EXPECT_EQ(Expand(std::string(505, '.') + "%time"), std::string(505, '.') + "02:14:");
}

// The anonymous user limit is the account store's answer for the user
// "Anonymous" on the session's server address.
TEST_F(VariablesTest, MaxAnonymousIsTheStoresUserLimit) {
  // mkdtemp replaces the XXXXXX in place, so the string holds the new directory's name after the
  // call.
  std::string dir = (fs::temp_directory_path() / "tovrik-vars-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  const std::string ini = dir + "/TOVRIK.INI";
  std::ofstream(ini) << "[USER=Anonymous]\nMaxNrUsers=4\n[USER=** Default **]\nMaxNrUsers=9\n";
  {
    // While this store exists, %MaxAnonymous reads MaxNrUsers from its [USER=Anonymous] section
    // (4), not from the default section (9).
    RFTPSSecurity store(ini, nullptr);
    EXPECT_EQ(Expand("%MaxAnonymous"), "4");
  }
  // A value that is not a number gives -1, the same as having no store at all.
  std::ofstream(ini) << "[USER=Anonymous]\nMaxNrUsers=many\n";
  {
    RFTPSSecurity store(ini, nullptr);
    EXPECT_EQ(Expand("%MaxAnonymous"), "-1");
  }
  fs::remove_all(dir);
}

// Without an override the free space is the file system's, for the drive of
// the current directory; a drive that is not mapped has none.
class DriveSpaceTest : public platform::TempDrive {
 protected:
  // Calls the base class's free-space lookup instead of FixedSource's fixed field, so the value
  // comes from the file system.
  struct DiskSource : FixedSource {
    uint64_t CurrentDriveFreeBytes() const override {
      return VariableSource::CurrentDriveFreeBytes();
    }
  };
};

TEST_F(DriveSpaceTest, FreeSpaceComesFromTheDriveOfTheCurrentDirectory) {
  DiskSource source;
  source.current = "t:\\";
  // fs::space(root_) reads the file system that "t:\\" maps to; a 1 % margin plus 1 kB allows for
  // the free space changing between the two reads.
  const double expected = static_cast<double>(fs::space(root_).available) / 1024;
  const double shown = std::stod(ExpandVariables("%dfree", source));
  EXPECT_NEAR(shown, expected, expected / 100 + 1);
  // Q: is not mapped, so the free space is 0 while %disk still prints the drive letter.
  source.current = "Q:\\nowhere";
  EXPECT_EQ(ExpandVariables("%dfree %disk", source), "0 Q");
}

}  // namespace
}  // namespace tovrik
