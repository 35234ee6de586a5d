// The commands of today's clients on a whole session: FEAT and OPTS before
// and after login, HOST, SITE HELP, and EPSV/EPRT on IPv4 and IPv6 control
// connections (replies and errors, EPSV ALL, bounce and passive-peer checks,
// the restart offset, transfers over IPv6), the passive port range and the
// announced passive address. IPv6 runs on the loopback [::1].
#include <ifaddrs.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "session/feature_list.h"
#include "session_harness.h"

namespace tovrik::testing {
namespace {

// One step of a scripted dialogue, checked in order by ExpectReplies.
struct Exchange {
  const char* command;
  const char* reply;  // the final line, or its start when it ends with "..."
};

class SessionExtendedTest : public SessionHarness {
 protected:
  // All commands go over the same connection, so earlier ones (USER, EPSV ALL) shape the replies
  // of later ones.
  void ExpectReplies(ControlClient& c, std::initializer_list<Exchange> exchanges) {
    for (const Exchange& e : exchanges) {
      const std::string reply = Command(c, e.command);
      std::string wanted = e.reply;
      // Only the prefix is compared, so port digits after "(|||" may be anything. A reply shorter
      // than the prefix is returned whole by substr, so the check fails rather than throws.
      if (wanted.ends_with("..."))
        EXPECT_EQ(wanted.substr(0, wanted.size() - 3), reply.substr(0, wanted.size() - 3))
            << e.command;
      else
        EXPECT_EQ(wanted, reply) << e.command;
    }
  }
  // Logs in as alice over IPv6 or IPv4 loopback; a failed login is recorded but the client is
  // still returned.
  ControlClient AliceOver(bool ipv6) {
    ControlClient c = ipv6 ? Connect6() : Connect();
    EXPECT_EQ("230 User logged in, proceed.", Login(c, "alice", "secret"));
    return c;
  }
  // EPSV, then a connection from [::1] or 127.0.0.1 to the port it named.
  int OpenExtendedPassive(ControlClient& c, bool ipv6) {
    const std::string reply = Command(c, "EPSV");
    unsigned port = 0;
    // The port is the only field read from the reply. A non-matching reply such as 522 or 425 is
    // reported and -1 returned, so the caller's later read fails too.
    if (std::sscanf(reply.c_str(), "229 Entering Extended Passive Mode (|||%u|)", &port) != 1) {
      ADD_FAILURE() << "EPSV: " << reply;
      return -1;
    }
    return ConnectData(ipv6, static_cast<uint16_t>(port), nullptr);
  }
  // A data connection to the loopback of the family, from `source` if set.
  int ConnectData(bool ipv6, uint16_t port, const char* source) {
    int fd = KeepFd(::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0));
    if (ipv6) {
      sockaddr_in6 sa{};
      sa.sin6_family = AF_INET6;
      // Binding to source fixes the caller's address, so the server sees a peer other than the
      // control client; a failed bind returns -1 for the caller to assert on.
      if (source) {
        ::inet_pton(AF_INET6, source, &sa.sin6_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return -1;
      }
      // The same struct is reused as the destination, so port and address are overwritten after
      // the bind.
      sa.sin6_port = htons(port);
      sa.sin6_addr = in6addr_loopback;
      EXPECT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
    } else {
      sockaddr_in sa{};
      sa.sin_family = AF_INET;
      sa.sin_port = htons(port);
      sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      EXPECT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
    }
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    // The socket is made non-blocking only after a blocking connect, so later reads do not hang.
    return fd;
  }
  // A listener of the client on the loopback and EPRT naming it.
  int OpenExtendedActive(ControlClient& c, bool ipv6) {
    // Binding port 0 lets the system choose; getsockname reads the chosen port back for the EPRT
    // argument.
    int fd = KeepFd(::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0));
    uint16_t port = 0;
    if (ipv6) {
      sockaddr_in6 sa{};
      sa.sin6_family = AF_INET6;
      sa.sin6_addr = in6addr_loopback;
      EXPECT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
      socklen_t len = sizeof sa;
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
      port = ntohs(sa.sin6_port);
    } else {
      sockaddr_in sa{};
      sa.sin_family = AF_INET;
      sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      EXPECT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
      socklen_t len = sizeof sa;
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
      port = ntohs(sa.sin_port);
    }
    EXPECT_EQ(0, ::listen(fd, 4));
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    // EPRT's field is |family|address|port| with 1 for IPv4 and 2 for IPv6; the port and the
    // closing bar are appended below.
    const std::string target = ipv6 ? "|2|::1|" : "|1|127.0.0.1|";
    EXPECT_EQ("200 EPRT command successful.",
              Command(c, "EPRT " + target + std::to_string(port) + "|"));
    return fd;
  }
};

// The whole FEAT reply without TLS, opening and closing lines included, in the order sent.
const std::vector<std::string> kFeatLines = {
    "211-Features:", " EPRT", " EPSV",
    " MDTM",         " MFMT", " MLST type*;size*;modify*;perm*;unique*;",
    " REST STREAM",  " SIZE", " UTF8",
    "211 End",
};

// c.lines holds every line of the last reply, so the list is compared whole; the lower-case "feat"
// shows the command is matched without regard to case.
TEST_F(SessionExtendedTest, FeatIsTheSameBeforeAndAfterLogin) {
  StartServer();
  ControlClient c = Connect();
  EXPECT_EQ("211 End", Command(c, "FEAT"));
  EXPECT_EQ(kFeatLines, c.lines);
  EXPECT_EQ("230 User logged in, proceed.", Login(c, "alice", "secret"));
  EXPECT_EQ("211 End", Command(c, "feat"));
  EXPECT_EQ(kFeatLines, c.lines);
}

// The TLS lines join the list only while TLS is offered.
TEST(FeatureListTest, TlsLinesOnlyWhenOffered) {
  EXPECT_EQ(kFeatLines, FeatReplyLines(false));
  std::vector<std::string> with_tls = kFeatLines;
  // The three TLS lines go just before the closing "211 End".
  with_tls.insert(with_tls.end() - 1, {" AUTH TLS", " PBSZ", " PROT"});
  EXPECT_EQ(with_tls, FeatReplyLines(true));
  // TLS is not offered in this process, which is why the server's own FEAT matches kFeatLines.
  EXPECT_FALSE(TlsOffered());
}

// The same table runs before and after login: OPTS needs no login, and only UTF8 with ON or OFF,
// in either case, is accepted.
TEST_F(SessionExtendedTest, OptsBeforeAndAfterLogin) {
  StartServer();
  ControlClient c = Connect();
  const std::initializer_list<Exchange> exchanges = {
      {"OPTS UTF8 ON", "200 UTF8 set to on"},
      {"opts utf8 off", "200 UTF8 set to off"},
      {"OPTS UTF8", "501 Option not understood."},
      {"OPTS UTF8 MAYBE", "501 Option not understood."},
      {"OPTS RETR x", "501 Option not understood."},  // a command without options
      {"OPTS NOSUCH", "501 Option not understood."},
      {"OPTS", "501 Option not understood."},
  };
  ExpectReplies(c, exchanges);
  EXPECT_EQ("230 User logged in, proceed.", Login(c, "alice", "secret"));
  ExpectReplies(c, exchanges);
}

// HOST may be repeated until USER; once USER is given, even before PASS, HOST is refused. A bare
// HOST is a syntax error.
TEST_F(SessionExtendedTest, HostOnlyBeforeUser) {
  StartServer();
  ControlClient c = Connect();
  ExpectReplies(c, {
                       {"HOST", "501 Syntax error in parameters or arguments."},
                       {"HOST ftp.example.com", "220 Host accepted."},
                       {"HOST [::1]", "220 Host accepted."},
                       {"USER alice", "331 User name okay, need password."},
                       {"HOST ftp.example.com", "503 HOST must come before USER."},
                       {"PASS secret", "230 User logged in, proceed."},
                       {"HOST ftp.example.com", "503 HOST must come before USER."},
                   });
}

TEST_F(SessionExtendedTest, SiteHelpListsTheSiteCommands) {
  StartServer();
  ControlClient c = AliceOver(false);
  EXPECT_EQ("214 HELP command successful.", Command(c, "SITE HELP"));
  EXPECT_EQ((std::vector<std::string>{"214-The following SITE commands are recognized.",
                                      "   EXEC    HELP    INDEX   PSWD    SET     ZONE",
                                      "214 HELP command successful."}),
            c.lines);
}

// On IPv4, EPSV takes no argument or 1. Without bounce protection, EPRT takes family 1 with a
// dotted address and family 2 with any IPv6 address, mapped or not. A non-dotted family 1 address
// or a missing closing bar is a syntax error. PORT's 19,136 is 19*256+136 = 5000.
TEST_F(SessionExtendedTest, ExtendedCommandsOverIpv4) {
  StartServer();
  ControlClient c = AliceOver(false);
  ExpectReplies(c, {
                       {"EPSV", "229 Entering Extended Passive Mode (|||..."},
                       {"EPSV 1", "229 Entering Extended Passive Mode (|||..."},
                       {"EPSV 2", "522 Network protocol not supported, use (1)"},
                       {"EPSV 3", "522 Network protocol not supported, use (1)"},
                       {"EPSV x", "501 Syntax error in parameters or arguments."},
                       {"EPRT |1|127.0.0.1|5000|", "200 EPRT command successful."},
                       {"EPRT |2|::ffff:127.0.0.1|5000|", "200 EPRT command successful."},
                       {"EPRT |2|::1|5000|", "200 EPRT command successful."},
                       {"EPRT |3|127.0.0.1|5000|", "522 Network protocol not supported, use (1,2)"},
                       {"EPRT |1|127.0.0.1|5000", "501 Syntax error in parameters or arguments."},
                       {"EPRT |1|::1|5000|", "501 Syntax error in parameters or arguments."},
                       {"EPRT", "501 Syntax error in parameters or arguments."},
                       {"PASV", "227 Entering Passive Mode (127,0,0,1,..."},
                       {"PORT 127,0,0,1,19,136", "200 PORT Command successful."},
                   });
}

// Over IPv6 PASV and PORT cannot carry the address, so they answer 522 pointing to the extended
// commands, and EPSV names only family 2.
TEST_F(SessionExtendedTest, ExtendedCommandsOverIpv6) {
  StartServer();
  ControlClient c = AliceOver(true);
  ExpectReplies(c, {
                       {"EPSV", "229 Entering Extended Passive Mode (|||..."},
                       {"EPSV 2", "229 Entering Extended Passive Mode (|||..."},
                       {"EPSV 1", "522 Network protocol not supported, use (2)"},
                       {"EPRT |2|::1|5000|", "200 EPRT command successful."},
                       {"EPRT |2|1::1|5000|x", "501 Syntax error in parameters or arguments."},
                       {"PASV", "522 Network protocol not supported, use EPSV."},
                       {"PORT 127,0,0,1,19,136", "522 Network protocol not supported, use EPRT."},
                   });
}

TEST_F(SessionExtendedTest, BounceProtectionForBothFamilies) {
  StartServer({{"GLOBAL", {{"BlockFTPBounceAttack", "YES"}}}});
  ControlClient v4 = AliceOver(false);
  ExpectReplies(
      v4, {
              {"EPRT |1|127.0.0.2|5000|", "530 Only client IP address allowed for EPRT command."},
              {"EPRT |2|::1|5000|", "530 Only client IP address allowed for EPRT command."},
              {"EPRT |2|::ffff:127.0.0.1|5000|", "200 EPRT command successful."},
          });
  ControlClient v6 = AliceOver(true);
  ExpectReplies(
      v6, {
              {"EPRT |2|::2|5000|", "530 Only client IP address allowed for EPRT command."},
              {"EPRT |1|127.0.0.1|5000|", "530 Only client IP address allowed for EPRT command."},
              {"EPRT |2|0:0:0:0:0:0:0:1|5000|", "200 EPRT command successful."},
          });
}

// After EPSV ALL the other three data commands answer 503 and only EPSV still opens a data port.
TEST_F(SessionExtendedTest, AfterEpsvAllOnlyEpsvSetsUpData) {
  StartServer();
  ControlClient c = AliceOver(false);
  ExpectReplies(c, {
                       {"EPSV ALL", "200 EPSV ALL command successful."},
                       {"PORT 127,0,0,1,19,136", "503 PORT not allowed after EPSV ALL."},
                       {"PASV", "503 PASV not allowed after EPSV ALL."},
                       {"EPRT |1|127.0.0.1|5000|", "503 EPRT not allowed after EPSV ALL."},
                       {"EPSV", "229 Entering Extended Passive Mode (|||..."},
                   });
}

// Runs each transfer on both families and both setups; the parameter tuple is (ipv6, passive).
class ExtendedTransferTest : public SessionExtendedTest,
                             public ::testing::WithParamInterface<std::tuple<bool, bool>> {
 protected:
  bool ipv6() const { return std::get<0>(GetParam()); }
  bool passive() const { return std::get<1>(GetParam()); }
  int Prepare(ControlClient& c) {
    return passive() ? OpenExtendedPassive(c, ipv6()) : OpenExtendedActive(c, ipv6());
  }
  // In passive mode the test's own connection is the data socket; in active mode it is a listener,
  // and the server's incoming connection must be accepted first.
  int Take(int prepared) { return passive() ? prepared : AcceptData(prepared); }
};

// The 11 bytes of the file show in the 150 reply; the LIST output is matched by the name at a line
// end.
TEST_P(ExtendedTransferTest, RetrieveAndList) {
  StartServer();
  WriteFile("alice/hello.txt", "hello world");
  ControlClient c = AliceOver(ipv6());
  int data = Prepare(c);
  EXPECT_EQ("150 Opening ASCII mode data connection for hello.txt (11 bytes).",
            Command(c, "RETR hello.txt"));
  EXPECT_EQ("hello world", ReadData(Take(data)));
  EXPECT_EQ("226 Transfer complete.", ReadReply(c));
  data = Prepare(c);
  EXPECT_EQ("150 Opening ASCII mode data connection for /bin/ls.", Command(c, "LIST"));
  EXPECT_NE(std::string::npos, ReadData(Take(data)).find(" hello.txt\r\n"));
  EXPECT_EQ("226 Transfer complete.", ReadReply(c));
}

// REST, then EPSV or EPRT, then RETR: the offset survives the data command.
TEST_P(ExtendedTransferTest, RestartOffsetSurvivesTheDataCommand) {
  StartServer();
  WriteFile("alice/hello.txt", "hello world");
  ControlClient c = AliceOver(ipv6());
  // REST 6 skips "hello ", so RETR delivers the last five bytes, "world"; Prepare sends EPSV or
  // EPRT between REST and RETR.
  EXPECT_EQ("350 Restarting at 6 - send STORE or RETRIEVE to initiate transfer.",
            Command(c, "REST 6"));
  int data = Prepare(c);
  Command(c, "RETR hello.txt");
  EXPECT_EQ("world", ReadData(Take(data)));
  EXPECT_EQ("226 Transfer complete.", ReadReply(c));
}

// The name generator turns the four parameter pairs into names such as Ipv6Epsv or Ipv4Eprt.
INSTANTIATE_TEST_SUITE_P(FamiliesAndModes, ExtendedTransferTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "Ipv6" : "Ipv4") +
                                  (std::get<1>(info.param) ? "Epsv" : "Eprt");
                         });

// With bounce protection only the control connection's client may take a
// passive connection: a caller from another IPv6 address of this host is
// ignored, and the client still gets the file.
TEST_F(SessionExtendedTest, PassivePeerCheckOverIpv6) {
  // fd00::2 is a unique-local address; a test bind decides whether this host has it, and the test
  // is skipped otherwise.
  const char* other = "fd00::2";
  {
    int probe = ::socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    ::inet_pton(AF_INET6, other, &sa.sin6_addr);
    const bool usable = ::bind(probe, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    ::close(probe);
    if (!usable) GTEST_SKIP() << "this host has no second IPv6 address " << other;
  }
  StartServer({{"GLOBAL", {{"BlockFTPBounceAttack", "YES"}}}});
  WriteFile("alice/hello.txt", "hello world");
  ControlClient c = AliceOver(true);
  const std::string reply = Command(c, "EPSV");
  unsigned port = 0;
  ASSERT_EQ(1, std::sscanf(reply.c_str(), "229 Entering Extended Passive Mode (|||%u|)", &port));
  // RETR goes out before either data connection, so the server is waiting on the passive port when
  // the intruder connects.
  Send(c, "RETR hello.txt");
  int intruder = ConnectData(true, static_cast<uint16_t>(port), other);
  ASSERT_GE(intruder, 0);
  // The connection from the other address receives nothing.
  EXPECT_EQ("", ReadData(intruder));
  int client = ConnectData(true, static_cast<uint16_t>(port), nullptr);
  EXPECT_EQ("150 Opening ASCII mode data connection for hello.txt (11 bytes).", ReadReply(c));
  EXPECT_EQ("hello world", ReadData(client));
  EXPECT_EQ("226 Transfer complete.", ReadReply(c));
}

// An IPv4 client reaching the dual-stack listener is dotted everywhere.
TEST_F(SessionExtendedTest, Ipv4ClientsAreNeverShownMapped) {
  StartServer();
  ControlClient c = AliceOver(false);
  Command(c, "NOOP");
  EXPECT_NE("", LogLine("Connected to 127.0.0.1 (Local address 127.0.0.1)"));
  EXPECT_EQ("", LogLine("::ffff:"));
  ControlClient c6 = AliceOver(true);
  EXPECT_NE("", AwaitLog("Connected to ::1 (Local address ::1)"));
}

// A free run of `count` ports on 127.0.0.1 (bound and released again).
uint16_t FreePortRun(int count) {
  // Below the kernel's ephemeral range (32768 and up), where the many
  // short connections of a test run leave ports in TIME_WAIT.
  constexpr int kLow = 20000, kHigh = 32000;
  // Seeded by the process id, so concurrent test processes tend to probe different ports.
  std::minstd_rand pick(static_cast<unsigned>(::getpid()));
  for (int attempt = 0; attempt < 200; ++attempt) {
    // first falls in 20000..31999, so a run can reach past 32000 by at most count-1 ports.
    const uint16_t first = static_cast<uint16_t>(kLow + pick() % (kHigh - kLow));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool free = true;
    // Every port of the run must bind. The probes close at once, so the run is only free at
    // probing time.
    for (int i = 0; i < count && free; ++i) {
      int probe = ::socket(AF_INET, SOCK_STREAM, 0);
      sa.sin_port = htons(static_cast<uint16_t>(first + i));
      free = ::bind(probe, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
      ::close(probe);
    }
    if (free) return first;
  }
  // 0 after 200 failed draws; the caller asserts against it.
  return 0;
}

// Holds 127.0.0.1:`port` so that the server cannot listen there.
int HoldPort(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(port);
  EXPECT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
  EXPECT_EQ(0, ::listen(fd, 1));
  return fd;
}

// The range holds three ports and the test holds the first two, so every EPSV and PASV must land
// on first+2. PASV gives it as p1*256+p2, for example 20002 as 78,34.
TEST_F(SessionExtendedTest, PassivePortRangeIsHonoured) {
  const uint16_t first = FreePortRun(3);
  ASSERT_NE(0, first) << "no free run of three ports";
  const std::string range = std::to_string(first) + "-" + std::to_string(first + 2);
  StartServer({{"GLOBAL", {{"PassivePortRange", range}}}});
  ControlClient c = AliceOver(false);
  // Two ports held elsewhere: every listener must take the third.
  const int held1 = KeepFd(HoldPort(first));
  const int held2 = KeepFd(HoldPort(static_cast<uint16_t>(first + 1)));
  for (int round = 0; round < 3; ++round) {
    unsigned port = 0;
    const std::string reply = Command(c, "EPSV");
    ASSERT_EQ(1, std::sscanf(reply.c_str(), "229 Entering Extended Passive Mode (|||%u|)", &port))
        << reply;
    EXPECT_EQ(first + 2u, port) << range;
    int h[4], p[2];
    ASSERT_EQ(
        6, std::sscanf(Command(c, "PASV").c_str(), "227 Entering Passive Mode (%d,%d,%d,%d,%d,%d)",
                       &h[0], &h[1], &h[2], &h[3], &p[0], &p[1]));
    EXPECT_EQ(first + 2, p[0] * 256 + p[1]) << range;
  }
  // With the whole range taken, the listener is refused, not opened elsewhere.
  Command(c, "EPRT |1|127.0.0.1|5000|");  // closes the server's listener
  // With first+2 released by that EPRT the test takes it, so all three ports are held.
  const int held3 = KeepFd(HoldPort(static_cast<uint16_t>(first + 2)));
  EXPECT_EQ("425 Cannot open a passive connection.", Command(c, "EPSV"));
  (void)held1, (void)held2, (void)held3;
}

TEST_F(SessionExtendedTest, PassiveAddressIsAnnouncedByPasv) {
  StartServer({{"GLOBAL", {{"PassiveAddress", "192.0.2.7"}}}});
  ControlClient c = AliceOver(false);
  const std::string reply = Command(c, "PASV");
  EXPECT_TRUE(reply.starts_with("227 Entering Passive Mode (192,0,2,7,")) << reply;
}

// A PassiveAddress that is not a dotted IPv4 address does not reach the reply, which falls back to
// the control connection's local 127.0.0.1.
TEST_F(SessionExtendedTest, UnusablePassiveAddressIsIgnored) {
  StartServer({{"GLOBAL", {{"PassiveAddress", "nat.example"}}}});
  ControlClient c = AliceOver(false);
  const std::string reply = Command(c, "PASV");
  EXPECT_TRUE(reply.starts_with("227 Entering Passive Mode (127,0,0,1,")) << reply;
}

}  // namespace
}  // namespace tovrik::testing
