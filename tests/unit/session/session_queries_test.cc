// The session queries of the user information window (message 1032) and
// the change notices (message 1035) against real sessions: the list kinds
// with no, one and three sessions, the notices only while switched on, the
// notice codes at their moments, and what kind 2 says of a transfer while
// it connects, sends, receives and lists.
#include <string>
#include <utility>
#include <vector>

#include "server/session_queries.h"
#include "session_harness.h"

namespace tovrik::testing {
namespace {

// The fixture collects the server's change notices and tracking lines into its own vectors,
// through hooks set on the process server state.
class SessionQueriesTest : public SessionHarness {
 protected:
  SessionQueriesTest() {
    Server().change_notice = [this](int code, uint32_t number) {
      notices_.push_back({code, number});
    };
    Server().tracking_line = [this](const std::string& line) { tracked_.push_back(line); };
  }
  // The sessions end after this fixture: they must not reach its lists.
  ~SessionQueriesTest() override {
    // These data sockets were not opened through Keep, so the harness would not close them.
    for (int fd : data_fds_) ::close(fd);
    // The base destructor runs after this one and destroys the sessions. Clearing the hooks first
    // keeps those sessions from calling lambdas that capture this fixture, whose vectors are
    // already gone.
    Server().change_notice = nullptr;
    Server().tracking_line = nullptr;
  }

  static void SwitchNotices(bool on) {
    ChangeNoticesRecord r{on};
    // QuerySessions returns 1 for a kind it handled; an unknown kind gives 0.
    ASSERT_EQ(1, QuerySessions(kQueryChangeNotices, &r));
  }
  static int Count() {
    SessionCountRecord r;
    QuerySessions(kQuerySessionCount, &r);
    return r.count;
  }
  static std::vector<uint32_t> Numbers(int capacity) {
    std::vector<uint32_t> numbers(static_cast<size_t>(capacity) + 1, 0);
    SessionNumbersRecord r{capacity, numbers.data()};
    QuerySessions(kQuerySessionNumbers, &r);
    // The query leaves in capacity the number of entries it wrote, so the vector shrinks to just
    // those, or to none when no session exists.
    numbers.resize(static_cast<size_t>(r.capacity));
    return numbers;
  }
  static SessionRowRecord Row(uint32_t number) {
    SessionRowRecord r;
    r.number = number;
    QuerySessions(kQuerySessionRow, &r);
    return r;
  }
  static uint32_t Newest() { return SessionRegistry::Get().SessionNumbers(1000).back(); }
  // The codes noticed for session `number`, in order.
  std::vector<int> CodesOf(uint32_t number) const {
    std::vector<int> codes;
    // Keeps notices in arrival order, filtered by session number.
    for (const auto& [code, n] : notices_)
      if (n == number) codes.push_back(code);
    return codes;
  }
  // Logs alice in with the given extra account keys.
  ControlClient Alice(const std::map<std::string, std::string>& keys = {}) {
    // The given keys are merged into alice's section over the defaults; an empty value drops the
    // key.
    StartServer({{"USER=alice", keys}});
    ControlClient c = Connect();
    EXPECT_EQ("230 User logged in, proceed.", Login(c, "alice", "secret"));
    return c;
  }

  // PASV; the port it announced, 0 when the reply did not parse.
  uint16_t PassivePort(ControlClient& c) {
    int h[4], p[2];
    std::string reply = Command(c, "PASV");
    if (std::sscanf(reply.c_str(), "227 Entering Passive Mode (%d,%d,%d,%d,%d,%d)", &h[0], &h[1],
                    &h[2], &h[3], &p[0], &p[1]) != 6)
      return 0;
    return static_cast<uint16_t>(p[0] * 256 + p[1]);
  }
  int ConnectData(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    data_fds_.push_back(fd);
    return fd;
  }

  std::vector<int> data_fds_;
  std::vector<std::pair<int, uint32_t>> notices_;
  std::vector<std::string> tracked_;
};

TEST_F(SessionQueriesTest, ListKindsFollowTheSessions) {
  StartServer();
  EXPECT_EQ(0, Count());
  EXPECT_TRUE(Numbers(10).empty());

  ControlClient first = Connect();
  uint32_t one = Newest();
  EXPECT_EQ(1, Count());
  // Session numbers rise by one per connection, so the three sessions are one, one+1 and three.
  EXPECT_EQ(std::vector<uint32_t>{one}, Numbers(10));

  ControlClient second = Connect();
  ControlClient third = Connect();
  uint32_t three = Newest();
  EXPECT_EQ(3, Count());
  // A capacity smaller than the count: the first sessions in list order.
  EXPECT_EQ((std::vector<uint32_t>{one, one + 1}), Numbers(2));
  EXPECT_EQ((std::vector<uint32_t>{one, one + 1, three}), Numbers(10));

  SessionRowRecord row = Row(one);
  EXPECT_TRUE(row.found);
  EXPECT_EQ("127.0.0.1", row.client_address);
  // No USER has been sent yet, so the row has no user name.
  EXPECT_EQ("", row.user_name);
  // A number above any session that exists finds no row.
  EXPECT_FALSE(Row(three + 100).found);
  EXPECT_EQ(0, QuerySessions(7, &row)) << "an unknown kind is ignored";
}

TEST_F(SessionQueriesTest, NoticesOnlyWhileSwitchedOn) {
  StartServer();
  ControlClient quiet = Connect();
  EXPECT_EQ("200 Command okay.", Command(quiet, "NOOP"));
  // Notices are off until SwitchNotices, so the hooks stay unused even while a command is handled.
  EXPECT_TRUE(notices_.empty());
  EXPECT_TRUE(tracked_.empty());

  SwitchNotices(true);
  ControlClient noticed = Connect();
  EXPECT_EQ(std::vector<int>{kNoticeSessionCreated}, CodesOf(Newest()));

  SwitchNotices(false);
  notices_.clear();
  tracked_.clear();
  ControlClient late = Connect();
  EXPECT_EQ("200 Command okay.", Command(late, "NOOP"));
  EXPECT_TRUE(notices_.empty());
  EXPECT_TRUE(tracked_.empty());
}

TEST_F(SessionQueriesTest, CodesComeAtTheirMoments) {
  StartServer();
  SwitchNotices(true);
  ControlClient c = Connect();
  uint32_t number = Newest();
  EXPECT_EQ(std::vector<int>{kNoticeSessionCreated}, CodesOf(number));
  // Before login a command changes nothing the window shows.
  EXPECT_EQ("331 User name okay, need password.", Command(c, "USER alice"));
  EXPECT_EQ("230 User logged in, proceed.", Command(c, "PASS secret"));
  EXPECT_EQ(std::vector<int>{kNoticeSessionCreated}, CodesOf(number));
  EXPECT_EQ("257 \"/\" is current directory.", Command(c, "PWD"));
  EXPECT_EQ((std::vector<int>{kNoticeSessionCreated, kNoticeCommandHandled}), CodesOf(number));
  Send(c, "QUIT");
  ASSERT_TRUE(AwaitClosed(c));
  // QUIT is a command of any state: the window learns of it by code 4.
  ASSERT_TRUE(Until([&] { return CodesOf(number).size() == 3; }));
  EXPECT_EQ(
      (std::vector<int>{kNoticeSessionCreated, kNoticeCommandHandled, kNoticeSessionDestroyed}),
      CodesOf(number));

  // Code 11: every command and reply line, the password of a named user
  // hidden.
  char tag[16];
  // For example, session 42 gives "(000042) ", the prefix of each tracking line.
  std::snprintf(tag, sizeof tag, "(%06u) ", number);
  std::vector<std::string> expected = {
      std::string(tag) + "USER alice", std::string(tag) + "331 User name okay, need password.",
      std::string(tag) + "PASS xxxxx", std::string(tag) + "230 User logged in, proceed.",
      std::string(tag) + "PWD"};
  ASSERT_GE(tracked_.size(), expected.size() + 1);
  // The greeting lines come first.
  std::vector<std::string> tail(tracked_.end() - static_cast<long>(expected.size()) - 3,
                                tracked_.end() - 3);
  EXPECT_EQ(expected, tail);
}

TEST_F(SessionQueriesTest, HostNameNoticeWhenTheLookUpAnswers) {
  // With name resolution on, the host-name notice comes only when the look-up answers, which is
  // why the test waits for a second code.
  ProcessIpMaskFlags().resolve_names = true;
  StartServer();
  SwitchNotices(true);
  ControlClient c = Connect();
  uint32_t number = Newest();
  ASSERT_TRUE(Until([&] { return CodesOf(number).size() >= 2; }));
  EXPECT_EQ((std::vector<int>{kNoticeSessionCreated, kNoticeHostNameKnown}), CodesOf(number));
}

TEST_F(SessionQueriesTest, RowFollowsTheTransferState) {
  // A SpeedLimit of 450 on alice's account paces each transfer over driven seconds, so each state
  // lasts long enough to be queried.
  ControlClient c = Alice({{"SpeedLimit", "450"}});
  uint32_t number = Newest();
  WriteFile("alice/thousand.bin", std::string(1000, 't'));
  EXPECT_EQ(TransferActivity::kNone, Row(number).activity);

  // Passive mode: each command waits for the client's data connection,
  // which comes only once the row has been looked at.
  struct Case {
    const char* command;
    TransferActivity connecting;
    TransferActivity moving;
  };
  for (const Case& k :
       {Case{"RETR thousand.bin", TransferActivity::kConnectingSend, TransferActivity::kSending},
        Case{"STOR up.bin", TransferActivity::kConnectingReceive, TransferActivity::kReceiving},
        Case{"LIST", TransferActivity::kConnectingList, TransferActivity::kListing}}) {
    SCOPED_TRACE(k.command);
    uint16_t port = PassivePort(c);
    ASSERT_NE(0, port);
    Send(c, k.command);
    // The session handles the command on a later loop pass, so the row is polled until it leaves
    // kNone.
    ASSERT_TRUE(Until([&] { return Row(number).activity != TransferActivity::kNone; }));
    EXPECT_EQ(k.connecting, Row(number).activity);
    int data = ConnectData(port);
    ASSERT_TRUE(Until([&] { return Row(number).activity == k.moving; }));
    EXPECT_EQ("150 ", ReadReply(c).substr(0, 4));
    if (k.moving == TransferActivity::kReceiving) {
      ASSERT_TRUE(SendData(data, std::string(300, 'u')));
      ::shutdown(data, SHUT_WR);
    } else {
      // The limit lets 450 bytes a second through: later seconds finish it.
      AdvanceSeconds(3);
      ReadData(data);
    }
    EXPECT_EQ("226 ", ReadReply(c).substr(0, 4));
    EXPECT_TRUE(Until([&] { return Row(number).activity == TransferActivity::kNone; }));
  }
}

TEST_F(SessionQueriesTest, DownloadRowCountsItsBytes) {
  ControlClient c = Alice({{"SpeedLimit", "450"}});
  uint32_t number = Newest();
  WriteFile("alice/thousand.bin", std::string(1000, 't'));
  int data = OpenPassive(c);
  EXPECT_EQ("150 ", Command(c, "RETR thousand.bin").substr(0, 4));
  // With the clock standing still, only the first second's allowance of 450 bytes leaves, so the
  // count stops there.
  ASSERT_TRUE(Until([&] { return Row(number).bytes == 450; }));
  SessionRowRecord row = Row(number);
  EXPECT_EQ(TransferActivity::kSending, row.activity);
  EXPECT_EQ(1000, row.file_size);
  // The row's path is the session's directory, while the counters record below carries the file's
  // path.
  EXPECT_EQ("/", row.path);

  SessionCountersRecord counters;
  counters.number = number;
  QuerySessions(kQuerySessionCounters, &counters);
  EXPECT_TRUE(counters.found);
  EXPECT_EQ(450u, counters.bytes_down);
  EXPECT_EQ("/thousand.bin", counters.path_or_command);

  SessionTimesRecord times;
  times.number = number;
  AdvanceSeconds(1);
  QuerySessions(kQuerySessionTimes, &times);
  EXPECT_TRUE(times.found);
  // Once a second of the transfer has passed the value is at least 0. With no transfer, as in the
  // idle test, it is -1.
  EXPECT_GE(times.bytes_last_second, 0);
  AdvanceSeconds(2);
  // Two more seconds let the remaining 550 bytes through, after which the server closes the data
  // connection.
  EXPECT_EQ(std::string(1000, 't'), ReadData(data));
}

TEST_F(SessionQueriesTest, DetailKindsOfAnIdleSession) {
  ControlClient c = Alice();
  uint32_t number = Newest();
  EXPECT_EQ("250 Directory changed to /", Command(c, "CWD /"));
  // 3725 seconds is 1 hour, 2 minutes and 5 seconds.
  AdvanceSeconds(3725);

  SessionTimesRecord times;
  times.number = number;
  QuerySessions(kQuerySessionTimes, &times);
  ASSERT_TRUE(times.found);
  EXPECT_EQ(1, times.connected_hours);
  EXPECT_EQ(2, times.connected_minutes);
  EXPECT_EQ(5, times.connected_seconds);
  EXPECT_EQ(-1, times.bytes_last_second) << "no transfer runs";

  SessionDescriptionRecord description;
  description.number = number;
  QuerySessions(kQuerySessionDescription, &description);
  EXPECT_TRUE(description.found);
  EXPECT_NE(std::string::npos, description.text.find("ALICE")) << description.text;

  SessionCountersRecord counters;
  counters.number = number;
  QuerySessions(kQuerySessionCounters, &counters);
  // With no transfer running, the field holds the last command in lower case.
  EXPECT_EQ("cwd /", counters.path_or_command);
  EXPECT_EQ(0u, counters.bytes_down);

  SessionDescriptionRecord gone;
  gone.number = number + 100;
  // Setting found beforehand shows that the query clears it when the number is unknown.
  gone.found = true;
  QuerySessions(kQuerySessionDescription, &gone);
  EXPECT_FALSE(gone.found);
}

TEST_F(SessionQueriesTest, KillEndsTheSessionWithoutReplyAndTheTransferAsKilled) {
  ControlClient c = Alice({{"SpeedLimit", "450"}});
  uint32_t number = Newest();
  WriteFile("alice/thousand.bin", std::string(1000, 't'));
  int data = OpenPassive(c);
  EXPECT_EQ("150 ", Command(c, "RETR thousand.bin").substr(0, 4));
  ASSERT_TRUE(Until([&] { return Row(number).activity == TransferActivity::kSending; }));
  ASSERT_TRUE(KillSession(number));
  // The session is destroyed after KillSession returns, through a later message, so the registry
  // is polled.
  ASSERT_TRUE(Until([&] { return SessionRegistry::Get().FindByNumber(number) == nullptr; }));
  // The zero limit only checks, without moving the clock, so the close comes from the kill and not
  // from a time-out.
  EXPECT_TRUE(AwaitClosed(c, 0));
  EXPECT_EQ("", c.received) << "no reply";
  EXPECT_NE("", LogLine(", client killed by server"));
  EXPECT_FALSE(KillSession(number)) << "a session that is gone is left alone";
  // Drains the data connection until the server's end of it closes.
  ReadData(data);
}

}  // namespace
}  // namespace tovrik::testing
