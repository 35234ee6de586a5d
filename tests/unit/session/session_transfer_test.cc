// Data connections and transfers of a whole session: LIST and RETR over
// passive and active connections, ABOR during a download, and how a
// transfer ends when the data connection is closed, reset or never comes.
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "session_harness.h"

namespace tovrik::testing {
namespace {

class SessionTransferTest : public SessionHarness {
 protected:
  // Starts the server and logs alice in.
  ControlClient AliceSession(const IniSections& extra = {}) {
    StartServer(extra);
    ControlClient c = Connect();
    EXPECT_EQ("230 User logged in, proceed.", Login(c, "alice", "secret"));
    tag_ = LastSessionTag();
    return c;
  }
  // The server's own name of a file of alice, as its log lines show it.
  std::string LoggedPath(const std::string& name) const {
    std::string path = "c:" + (root() / "alice" / name).string();
    for (char& ch : path) ch = ch == '/' ? '\\' : static_cast<char>(std::tolower(ch));
    return path;
  }
  // Writes big.bin (`bytes` long), starts its RETR on a passive connection
  // whose client end has a 4096-byte receive buffer, checks the opening
  // reply and waits for the first data: the download then stalls as soon
  // as the client stops reading. `*fd` is the client's data socket.
  void StartStalledDownload(ControlClient& c, size_t bytes, const std::string& opening, int* fd) {
    WriteFile("alice/big.bin", std::string(bytes, 'b'));
    *fd = OpenPassive(c, 4096);
    EXPECT_EQ(opening, Command(c, "RETR big.bin"));
    char first[1000];
    ASSERT_TRUE(Until([&] { return ::recv(*fd, first, sizeof first, 0) > 0; }));
  }
  std::string tag_;
};

class DataModeTest : public SessionTransferTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DataModeTest, ListingEndsWith226) {
  ControlClient c = AliceSession();
  WriteFile("alice/listed.txt", "x");
  int data = PrepareData(c, GetParam());
  EXPECT_EQ("150 Opening ASCII mode data connection for /bin/ls.", Command(c, "LIST"));
  std::string listing = ReadData(TakeData(data, GetParam()));
  EXPECT_NE(std::string::npos, listing.find(" listed.txt\r\n")) << listing;
  EXPECT_EQ("226 Transfer complete.", ReadReply(c));
}

TEST_P(DataModeTest, RetrieveOfASmallFileEndsWith226) {
  ControlClient c = AliceSession();
  WriteFile("alice/hello.txt", "hello world");
  int data = PrepareData(c, GetParam());
  EXPECT_EQ("150 Opening ASCII mode data connection for hello.txt (11 bytes).",
            Command(c, "RETR hello.txt"));
  EXPECT_EQ("hello world", ReadData(TakeData(data, GetParam())));
  EXPECT_EQ("226 Transfer complete.", ReadReply(c));
  EXPECT_NE("", AwaitLog(tag_ + " Sent file " + LoggedPath("hello.txt") + " successfully ("));
  EXPECT_EQ(0, Server().counters.downloads_in_progress);
}

TEST_P(DataModeTest, StoreKeepsEveryByte) {
  ControlClient c = AliceSession();
  std::string content(100000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 + 7);
  int data = PrepareData(c, GetParam());
  EXPECT_EQ("200 Type set to I.", Command(c, "TYPE I"));
  EXPECT_EQ("150 Opening BINARY mode data connection for up.bin.", Command(c, "STOR up.bin"));
  int fd = TakeData(data, GetParam());
  ASSERT_TRUE(SendData(fd, content));
  Close(fd);
  EXPECT_EQ("226 Transfer complete.", ReadReply(c));
  EXPECT_TRUE(ReadFile("alice/up.bin") == content);
  EXPECT_NE("", AwaitLog(tag_ + " Received file " + LoggedPath("up.bin") + " successfully ("));
}

INSTANTIATE_TEST_SUITE_P(Modes, DataModeTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Passive" : "Active";
                         });

TEST_F(SessionTransferTest, AborDuringADownloadEndsIt) {
  // Small socket buffers on both ends: the download stalls at once when the
  // client stops reading.
  ControlClient c = AliceSession({{"GLOBAL", {{"SocketSndBuffer", "4096"}}}});
  EXPECT_EQ("200 Type set to I.", Command(c, "TYPE I"));
  int fd;
  ASSERT_NO_FATAL_FAILURE(StartStalledDownload(
      c, 1 << 20, "150 Opening BINARY mode data connection for big.bin (1048576 bytes).", &fd));
  loop().RunUntilIdle();  // the server fills the buffers and waits
  EXPECT_EQ("426 Data connection closed, file transfer big.bin aborted.", Command(c, "ABOR"));
  EXPECT_EQ("226 ABOR command successful.", ReadReply(c));
  std::string line = AwaitLog(tag_ + " Error sending file " + LoggedPath("big.bin") + ", aborting");
  EXPECT_NE(std::string::npos, line.find(", client aborted transfer)")) << line;
  EXPECT_EQ(0, Server().counters.downloads_in_progress);
  EXPECT_EQ("200 Command okay.", Command(c, "NOOP"));
}

// The server's end of a connection whose client end is `client_fd`: the
// descriptor of this process whose peer port is the client's local port
// (the server may see the client as an IPv4-mapped IPv6 address).
int ServerEndOf(int client_fd) {
  sockaddr_storage mine{};
  socklen_t mine_len = sizeof mine;
  if (::getsockname(client_fd, reinterpret_cast<sockaddr*>(&mine), &mine_len) != 0) return -1;
  DIR* dir = ::opendir("/proc/self/fd");
  int found = -1;
  while (dirent* e = dir ? ::readdir(dir) : nullptr) {
    const int fd = std::atoi(e->d_name);
    sockaddr_storage peer{};
    socklen_t peer_len = sizeof peer;
    if (fd != client_fd && fd > 2 &&
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_len) == 0 &&
        reinterpret_cast<sockaddr_in*>(&peer)->sin_port ==
            reinterpret_cast<sockaddr_in*>(&mine)->sin_port)
      found = fd;
  }
  if (dir) ::closedir(dir);
  return found;
}

int NotSentLowat(int fd) {
  int value = -1;
  socklen_t len = sizeof value;
  return ::getsockopt(fd, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &value, &len) == 0 ? value : -1;
}

// What SocketNotSentLowat gives the server's end of a download's data
// connection (nullptr: the key is absent); the control connection never
// gets a mark.
struct LowatCase {
  const char* value;
  int expected;
};
class NotSentLowatTest : public SessionTransferTest,
                         public ::testing::WithParamInterface<LowatCase> {};

TEST_P(NotSentLowatTest, OnTheDataConnectionOnly) {
  IniSections extra;
  if (GetParam().value) extra = {{"GLOBAL", {{"SocketNotSentLowat", GetParam().value}}}};
  ControlClient c = AliceSession(extra);
  int fd;
  ASSERT_NO_FATAL_FAILURE(StartStalledDownload(
      c, 4 << 20, "150 Opening ASCII mode data connection for big.bin (4194304 bytes).", &fd));
  EXPECT_EQ(GetParam().expected, NotSentLowat(ServerEndOf(fd)));
  EXPECT_EQ(0, NotSentLowat(ServerEndOf(c.fd)));
  Reset(fd);
  EXPECT_EQ("426 Data connection closed, file transfer big.bin aborted.", ReadReply(c));
}

INSTANTIATE_TEST_SUITE_P(Values, NotSentLowatTest,
                         ::testing::Values(LowatCase{nullptr, 65536}, LowatCase{"16384", 16384},
                                           LowatCase{"0", 0}),
                         [](const ::testing::TestParamInfo<LowatCase>& info) {
                           return info.param.value ? "Set" + std::string(info.param.value)
                                                   : std::string("Absent");
                         });

// Pipes this process holds (an upload moved without a copy holds one).
int OpenPipes() {
  int pipes = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(e.path(), ec).string().rfind("pipe:", 0) == 0) ++pipes;
  }
  return pipes / 2;
}

// Which uploads go through a pipe: plain ones; a quota (which holds part
// blocks back) or a speed limit (small steps) keeps them on the buffer.
struct UploadPathCase {
  const char* name;
  IniSections extra;
  bool pipe;
};
class UploadPathChoiceTest : public SessionTransferTest,
                             public ::testing::WithParamInterface<UploadPathCase> {};

TEST_P(UploadPathChoiceTest, PipeOnlyWithoutQuotaOrSpeedLimit) {
  ControlClient c = AliceSession(GetParam().extra);
  const int before = OpenPipes();
  int fd = OpenPassive(c);
  EXPECT_EQ("200 Type set to I.", Command(c, "TYPE I"));
  EXPECT_EQ("150 Opening BINARY mode data connection for up.bin.", Command(c, "STOR up.bin"));
  std::string content(200000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 29 + 3);
  // A quota writes whole blocks of 32 KiB only until the end, the pipe
  // what it holds once 64 KiB have come.
  ASSERT_TRUE(SendData(fd, content.substr(0, 100000)));
  ASSERT_TRUE(Until([&] { return ReadFile("alice/up.bin").size() >= 65536; }));
  EXPECT_EQ(before + (GetParam().pipe ? 1 : 0), OpenPipes());
  ASSERT_TRUE(SendData(fd, content.substr(100000)));
  Close(fd);
  EXPECT_EQ("226 Transfer complete.", ReadReply(c));
  EXPECT_TRUE(ReadFile("alice/up.bin") == content);
  EXPECT_EQ(before, OpenPipes());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UploadPathChoiceTest,
    ::testing::Values(
        UploadPathCase{"Plain", {}, true},
        UploadPathCase{"Quota",
                       {{"USER=alice", {{"QuotaEnable", "YES"}, {"QuotaMaxCurrent", "9000000,0"}}}},
                       false},
        UploadPathCase{"SpeedLimit", {{"USER=alice", {{"SpeedLimit", "100000000"}}}}, false}),
    [](const ::testing::TestParamInfo<UploadPathCase>& info) { return info.param.name; });

TEST_F(SessionTransferTest, AborWithoutATransferOnlyAnswers) {
  ControlClient c = AliceSession();
  EXPECT_EQ("226 ABOR command successful.", Command(c, "ABOR"));
  EXPECT_TRUE(Silent(c));
}

TEST_F(SessionTransferTest, DataConnectionResetMidUploadFailsIt) {
  ControlClient c = AliceSession();
  int fd = OpenPassive(c);
  EXPECT_EQ("150 Opening ASCII mode data connection for up.bin.", Command(c, "STOR up.bin"));
  ASSERT_TRUE(SendData(fd, std::string(1000, 'u')));
  loop().RunUntilIdle();
  Reset(fd);
  EXPECT_EQ("426 Data connection closed, receive file up.bin aborted.", ReadReply(c));
  std::string line =
      AwaitLog(tag_ + " Error receiving file " + LoggedPath("up.bin") + ", aborting");
  EXPECT_NE(std::string::npos, line.find(", client closed data connection)")) << line;
  EXPECT_EQ(0, Server().counters.uploads_in_progress);
  EXPECT_EQ("200 Command okay.", Command(c, "NOOP"));
}

TEST_F(SessionTransferTest, DataConnectionResetMidDownloadFailsIt) {
  ControlClient c = AliceSession({{"GLOBAL", {{"SocketSndBuffer", "4096"}}}});
  int fd;
  ASSERT_NO_FATAL_FAILURE(StartStalledDownload(
      c, 1 << 20, "150 Opening ASCII mode data connection for big.bin (1048576 bytes).", &fd));
  Reset(fd);
  EXPECT_EQ("426 Data connection closed, file transfer big.bin aborted.", ReadReply(c));
  std::string line = AwaitLog(tag_ + " Error sending file " + LoggedPath("big.bin") + ", aborting");
  EXPECT_NE(std::string::npos, line.find(", client closed data connection)")) << line;
  EXPECT_EQ(0, Server().counters.downloads_in_progress);
}

TEST_F(SessionTransferTest, PassiveConnectionThatNeverComesTimesOut) {
  ControlClient c = AliceSession({{"GLOBAL", {{"PacketTimeOut", "5"}}}});
  WriteFile("alice/w.bin", "wwww");
  ASSERT_EQ("227 ", Command(c, "PASV").substr(0, 4));
  Send(c, "RETR w.bin");
  AdvanceSeconds(3);
  EXPECT_TRUE(Silent(c)) << "gave up before the packet time-out";
  AdvanceSeconds(3);
  EXPECT_EQ("425 Cannot open data connection.", ReadReply(c));
  std::string line = AwaitLog(tag_ + " Error sending file " + LoggedPath("w.bin") + ", aborting");
  EXPECT_NE(std::string::npos, line.find(", unable to open data connection)")) << line;
  EXPECT_EQ("200 Command okay.", Command(c, "NOOP"));
}

TEST_F(SessionTransferTest, ControlConnectionClosedDuringADownloadEndsIt) {
  ControlClient c = AliceSession({{"GLOBAL", {{"SocketSndBuffer", "4096"}}}});
  int fd;
  ASSERT_NO_FATAL_FAILURE(StartStalledDownload(
      c, 1 << 20, "150 Opening ASCII mode data connection for big.bin (1048576 bytes).", &fd));
  Close(c.fd);
  std::string line = AwaitLog(tag_ + " Error sending file " + LoggedPath("big.bin") + ", aborting");
  EXPECT_NE(std::string::npos, line.find(", command connection closed)")) << line;
  EXPECT_TRUE(Until([] { return SessionRegistry::Get().size() == 0; }));
  EXPECT_EQ(0, Server().counters.downloads_in_progress);
}

}  // namespace
}  // namespace tovrik::testing
