// Logging in through the real server object and account store: anonymous
// and named accounts, the wrong-password limit, and the idle time-out an
// account sets, shown on the driven clock.
#include <string>

#include "session_harness.h"

namespace tovrik::testing {
namespace {

using SessionLoginTest = SessionHarness;

// Each pass opens a fresh connection, so LastSessionTag names the session of that spelling. All
// four spellings, in any letter case, get the anonymous prompt and not the named-account one. The
// security log shows the password in capitals.
TEST_F(SessionLoginTest, AnonymousNamesLogInWithAnAddressAsPassword) {
  StartServer();
  for (const char* user : {"anonymous", "ftp", "FTP", "Anonymous"}) {
    ControlClient c = Connect();
    EXPECT_EQ("331 User name okay, please send complete E-mail address as password.",
              Command(c, "USER " + std::string(user)))
        << user;
    EXPECT_EQ("230 User logged in, proceed.", Command(c, "PASS me@example.org")) << user;
    // The anonymous account's HomeDir is the FTP root and RelPaths is YES, so the client sees its
    // home as "/".
    EXPECT_EQ("257 \"/\" is current directory.", Command(c, "PWD")) << user;
    EXPECT_TRUE(
        Logged(LOG_SECURITY, LastSessionTag() + " ANONYMOUS logged in, password: ME@EXAMPLE.ORG"))
        << user;
  }
}

TEST_F(SessionLoginTest, NamedAccountLogsInWithItsPlainPassword) {
  StartServer();
  ControlClient c = Connect();
  EXPECT_EQ("331 User name okay, need password.", Command(c, "USER alice"));
  EXPECT_EQ("230 User logged in, proceed.", Command(c, "PASS secret"));
  EXPECT_EQ("257 \"/\" is current directory.", Command(c, "PWD"));
  // Alice's HomeDir is root/alice, yet with RelPaths YES the client sees it as "/". The log line
  // names her in capitals.
  EXPECT_TRUE(Logged(LOG_SECURITY, LastSessionTag() + " User ALICE logged in"));
  // The command log shows the password hidden.
  EXPECT_NE("", LogLine("PASS xxxxx"));
  // LogLine searches every kept log line for the text, so an empty result means the plain password
  // reached no line of any type.
  EXPECT_EQ("", LogLine("secret"));
}

TEST_F(SessionLoginTest, RefusedLoginsAnswer530AndAskForUserAgain) {
  // Enable=NO refuses the anonymous account while the named account still works. This shows that a
  // refusal does not end the session.
  StartServer({{"USER=anonymous", {{"Enable", "NO"}}}});
  ControlClient c = Connect();
  // After a failed PASS the session expects USER again: PWD is refused as not logged in, and a
  // PASS with no USER before it is out of sequence.
  EXPECT_EQ("530 Not logged in.", Login(c, "alice", "wrong"));
  EXPECT_EQ("530 Not logged in.", Command(c, "PWD"));
  EXPECT_EQ("503 Bad sequence of commands.", Command(c, "PASS secret"));
  EXPECT_EQ("530 Sorry, no ANONYMOUS access allowed.", Command(c, "USER anonymous"));
  EXPECT_EQ("230 User logged in, proceed.", Login(c, "alice", "secret"));
}

// The tag is taken right after Connect, while this session is the newest. The third wrong PASS
// brings two replies: the usual 530, which Command reads, then the closing 530, which the separate
// ReadReply takes.
TEST_F(SessionLoginTest, ThirdWrongPasswordClosesTheConnection) {
  StartServer();
  ControlClient c = Connect();
  const std::string tag = LastSessionTag();
  EXPECT_EQ("530 Not logged in.", Login(c, "alice", "wrong"));
  EXPECT_EQ("530 Not logged in.", Login(c, "alice", "wrong"));
  EXPECT_EQ("331 User name okay, need password.", Command(c, "USER alice"));
  EXPECT_EQ("530 Not logged in.", Command(c, "PASS wrong"));
  EXPECT_EQ("530 Not logged in, too many tries with incorrect password.", ReadReply(c));
  EXPECT_TRUE(AwaitClosed(c));
  EXPECT_TRUE(Logged(LOG_SECURITY,
                     tag + " Too many times wrong password for user \"ALICE\" - disconnecting"));
}

// After a successful login and REIN the session allows more wrong passwords before it closes. Nine
// failures keep the connection, and the tenth closes it.
TEST_F(SessionLoginTest, AfterALoginAndReinTheTenthWrongPasswordCloses) {
  StartServer();
  ControlClient c = Connect();
  ASSERT_EQ("230 User logged in, proceed.", Login(c, "alice", "secret"));
  EXPECT_EQ("220 Service ready for new user.", Command(c, "REIN"));
  for (int i = 0; i < 9; ++i) ASSERT_EQ("530 Not logged in.", Login(c, "alice", "bad")) << i;
  EXPECT_EQ("331 User name okay, need password.", Command(c, "USER alice"));
  EXPECT_EQ("530 Not logged in.", Command(c, "PASS bad"));
  EXPECT_EQ("530 Not logged in, too many tries with incorrect password.", ReadReply(c));
  EXPECT_TRUE(AwaitClosed(c));
}

// The account's TimeOut (minutes) is the idle time-out of a logged-in
// session; the driven clock stands in for the minute of waiting.
TEST_F(SessionLoginTest, IdleTimeOutComesFromTheAccount) {
  StartServer({{"USER=alice", {{"TimeOut", "1"}}}});
  ControlClient c = Connect();
  ASSERT_EQ("230 User logged in, proceed.", Login(c, "alice", "secret"));
  const std::string tag = LastSessionTag();
  // A TimeOut of 1 gives 60 seconds. At 58 seconds the session is still quiet and still
  // registered, and at 61 seconds it times out.
  AdvanceSeconds(58);
  EXPECT_TRUE(Silent(c)) << "timed out before the minute was over";
  EXPECT_EQ(1, SessionRegistry::Get().size());
  AdvanceSeconds(3);
  EXPECT_EQ("421 Connection timed out - closing.", ReadReply(c));
  EXPECT_TRUE(Logged(LOG_SECURITY, tag + " Connection timed out"));
  EXPECT_TRUE(AwaitClosed(c));
  // The session is removed from the registry after the socket closes, through a later message, so
  // the count is awaited rather than read at once.
  EXPECT_TRUE(Until([] { return SessionRegistry::Get().size() == 0; }));
}

TEST_F(SessionLoginTest, CommandsRestartTheIdleTimeOut) {
  StartServer({{"USER=alice", {{"TimeOut", "1"}}}});
  ControlClient c = Connect();
  ASSERT_EQ("230 User logged in, proceed.", Login(c, "alice", "secret"));
  // Each AdvanceSeconds call moves 45 seconds. The NOOP at second 45 restarts the minute, so the
  // next 45 seconds stay quiet. Twenty more seconds (65 after the NOOP) pass the limit.
  AdvanceSeconds(45);
  EXPECT_EQ("200 Command okay.", Command(c, "NOOP"));
  AdvanceSeconds(45);
  EXPECT_TRUE(Silent(c));
  AdvanceSeconds(20);
  EXPECT_EQ("421 Connection timed out - closing.", ReadReply(c));
}

// No TimeOut, or one of 0 minutes: no idle limit once logged in (the 180
// seconds before the login no longer apply).
class NoAccountTimeOutTest : public SessionHarness,
                             public ::testing::WithParamInterface<const char*> {};

TEST_P(NoAccountTimeOutTest, LoggedInSessionWaitsForever) {
  StartServer({{"USER=alice", {{"TimeOut", GetParam()}}}});
  ControlClient c = Connect();
  ASSERT_EQ("230 User logged in, proceed.", Login(c, "alice", "secret"));
  // 400 seconds is well past the 180-second limit that applies before login, so silence here shows
  // that no idle limit is armed.
  AdvanceSeconds(400);
  EXPECT_TRUE(Silent(c));
  EXPECT_EQ("200 Command okay.", Command(c, "NOOP"));
}

// An empty value makes StartServer leave the TimeOut key out, so the two runs cover an absent key
// and a TimeOut of 0.
INSTANTIATE_TEST_SUITE_P(Values, NoAccountTimeOutTest, ::testing::Values("", "0"));

}  // namespace
}  // namespace tovrik::testing
