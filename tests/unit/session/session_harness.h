// A session test bench without the whole binary: a temporary directory with
// a TOVRIK.INI and an FTP root, the global switches read from it as start-up
// reads them, the account store over it, the real server object listening
// on 127.0.0.1 at a port of its choice, the socket layer, a driven clock and
// a log sink that keeps every line. Clients are plain non-blocking sockets
// of the test; every wait runs the loop and is bounded in real time.
//
// Time moves only when a test says so (AdvanceSeconds), so waiting for a
// reply never brings a time-out closer.
//
// The configuration starts from the accounts of the end-to-end fixtures:
// anonymous with read access to the root, and alice (plain password
// "secret") with full rights in root/alice. Tests merge their own keys over
// it. Process-wide state the bench touches is restored afterwards.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "accounts/account_query.h"
#include "accounts/rftps_security.h"
#include "config/global_keys.h"
#include "config/global_settings.h"
#include "config/ini_file.h"
#include "listing/dir_cache.h"
#include "log/log_message.h"
#include "paths/path_rule_walk.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "server/match_ip_mask.h"
#include "server/rftps_manager.h"
#include "server/server_state.h"
#include "server/session_registry.h"
#include "session/messages/sign_on_off_table.h"
#include "session/session_factory.h"
#include "session_socket_test.h"
#include "socket/rwin_socket.h"

namespace tovrik::testing {

namespace fs = std::filesystem;

// Sections of a configuration file: section -> key -> value.
using IniSections = std::map<std::string, std::map<std::string, std::string>>;

// Routes the server's messages the way the main window does.
class ServerMessageHub : public platform::MessageHandler {
 public:
  platform::LResult OnMessage(uint32_t msg, platform::WParam w, platform::LParam l) override {
    RFTPSManager* s = RFTPSManager::Instance();
    if (!s) return 0;
    if (msg == RFTPSManager::kMsgSessionSocket) s->OnSessionNotify(w, static_cast<uint32_t>(l));
    if (msg == RFTPSManager::kMsgListenerSocket) s->OnListenerEvent(w, static_cast<uint32_t>(l));
    if (msg == RFTPSManager::kMsgDestroySession) s->OnDestroySession(static_cast<uint32_t>(w));
    if (msg == RFTPSManager::kMsgHookResume) s->OnHookResume(static_cast<uint32_t>(w));
    return 0;
  }
};

// The client's end of a control connection.
struct ControlClient {
  int fd = -1;
  std::string received;            // bytes not yet taken as reply lines
  std::vector<std::string> lines;  // the lines of the last reply
  bool closed = false;             // the server closed the connection
};

class SessionHarness : public ::testing::Test {
 protected:
  // The real-time bound of every wait: long for loopback, short for a hung
  // test.
  static constexpr auto kWaitLimit = std::chrono::seconds(5);

  SessionHarness() : loop_(clock_) {
    platform::SetProcessClock(&clock_);
    RWinSocket::SockLibStartup();
    window_ = loop_.AddWindow(&hub_);
    saved_settings_ = ProcessGlobalSettings();
    saved_server_ = Server();
    saved_ip_flags_ = ProcessIpMaskFlags();
    // No name look-ups: the bench stays on 127.0.0.1 and needs no resolver.
    Server().ip_names_logged = false;
    ProcessIpMaskFlags() = IpMaskFlags{};
    SetLogSink([this](int type, const std::string& text) { log_.push_back({type, text}); });
    dir_ = fs::temp_directory_path() /
           ("tovrik-session-" + std::to_string(::getpid()) + "-" + std::to_string(++serial_));
    fs::create_directories(root() / "alice");
    fs::create_directories(root() / "pub");
    config_ = (dir_ / "TOVRIK.INI").string();
  }

  ~SessionHarness() override {
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
    server_.reset();  // destroys the sessions, which still ask the store
    store_.reset();
    DirCacheDestroy();
    ClearThroughputWindow();
    SetLogSink(nullptr);
    RWinSocket::SetSpeedLimit(0);
    RWinSocket::SockLibCleanup();
    ProcessGlobalSettings() = saved_settings_;
    Server() = saved_server_;
    ProcessIpMaskFlags() = saved_ip_flags_;
    platform::SetProcessClock(nullptr);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // --- The server ---

  // The configuration every bench starts from.
  IniSections DefaultSections() const {
    const std::string r = root().string();
    return {
        {"GLOBAL", {{"PortNr", "0"}, {"EncryptPasswords", "NO"}}},
        {"USER=anonymous", {{"HomeDir", r}, {"Access1", r + ",RLP"}, {"RelPaths", "YES"}}},
        {"USER=alice",
         {{"Password", "secret"},
          {"HomeDir", r + "/alice"},
          {"Access1", r + "/alice,RWDLMCPAE"},
          {"RelPaths", "YES"}}},
    };
  }

  // Writes the configuration (the defaults with `extra` merged over them;
  // an empty value leaves a key out), reads the global switches, creates the
  // account store unless security is off, and starts the server.
  void StartServer(const IniSections& extra = {}) {
    ASSERT_FALSE(server_) << "one server per test";
    IniSections sections = DefaultSections();
    for (const auto& [section, keys] : extra)
      for (const auto& [key, value] : keys) sections[section][key] = value;
    {
      std::ofstream out(config_, std::ios::binary);
      for (const auto& [section, keys] : sections) {
        out << "[" << section << "]\n";
        for (const auto& [key, value] : keys)
          if (!value.empty()) out << key << "=" << value << "\n";
      }
    }
    ApplyGlobalSwitches();
    SetAccountQueryConfigPath(config_);
    const bool security_off = ProcessGlobalSettings().security_off();
    if (!security_off) {
      store_ = std::make_unique<RFTPSSecurity>(config_, nullptr);
      store_->SetPathRuleAnswerer(AnswerAccountPathRule);
      store_->SetMessageFileChooser(ChooseMessageFile);
    }
    server_ = std::make_unique<RFTPSManager>(
        window_, config_, security_off,
        [this](std::unique_ptr<RWinSocket> c) { return MakeSession(std::move(c), window_); });
    // The server's first tick reads the settings and opens the listener.
    auto stop = std::chrono::steady_clock::now() + kWaitLimit;
    while (server_->BoundPort() == 0 && std::chrono::steady_clock::now() < stop) {
      clock_.AdvanceMs(RTimer::kTickMs);
      loop_.RunOnce(5);
    }
    ASSERT_NE(0, server_->BoundPort()) << "the server did not listen";
  }

  // --- Waiting and time ---

  // Runs the loop until `done` holds or the wait limit passes in real time;
  // the driven clock stands still. Returns `done()`.
  bool Until(const std::function<bool()>& done) {
    auto stop = std::chrono::steady_clock::now() + kWaitLimit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > stop) return false;
      loop_.RunOnce(5);
    }
    return true;
  }
  // Moves the driven clock a second at a time, letting every timer and
  // time-out of that second run.
  void AdvanceSeconds(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clock_.AdvanceMs(1000);
      loop_.RunUntilIdle();
    }
  }

  // --- The control connection ---

  // Connects a client and takes the greeting (in `lines`).
  ControlClient Connect() {
    ControlClient c;
    c.fd = Keep(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in sa = Loopback(server_->BoundPort());
    EXPECT_EQ(0, ::connect(c.fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
    ::fcntl(c.fd, F_SETFL, O_NONBLOCK);
    std::string greeting = ReadReply(c);
    EXPECT_EQ("220 ", greeting.substr(0, 4)) << greeting;
    return c;
  }
  // As Connect, over IPv6 to [::1] (the listener of all addresses takes
  // both families).
  ControlClient Connect6() {
    ControlClient c;
    c.fd = Keep(::socket(AF_INET6, SOCK_STREAM, 0));
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_port = htons(server_->BoundPort());
    sa.sin6_addr = in6addr_loopback;
    EXPECT_EQ(0, ::connect(c.fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
    ::fcntl(c.fd, F_SETFL, O_NONBLOCK);
    std::string greeting = ReadReply(c);
    EXPECT_EQ("220 ", greeting.substr(0, 4)) << greeting;
    return c;
  }
  // A descriptor of the test, closed with the bench.
  int KeepFd(int fd) { return Keep(fd); }
  void Send(ControlClient& c, const std::string& line) {
    std::string data = line + "\r\n";
    ASSERT_EQ(static_cast<ssize_t>(data.size()), ::send(c.fd, data.data(), data.size(), 0));
  }
  // The next reply's final line (all its lines in `c.lines`); "" when none
  // came before the wait limit or the server closed the connection.
  std::string ReadReply(ControlClient& c) {
    c.lines.clear();
    std::string line;
    while (NextLine(c, &line)) {
      c.lines.push_back(line);
      // A reply ends with a line "ddd " (a "ddd-" line continues it).
      bool numbered = line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                      std::isdigit(static_cast<unsigned char>(line[1])) &&
                      std::isdigit(static_cast<unsigned char>(line[2]));
      if (numbered && line[3] == ' ') return line;
    }
    return "";
  }
  std::string Command(ControlClient& c, const std::string& line) {
    Send(c, line);
    return ReadReply(c);
  }
  // USER and PASS; returns the final line of PASS's reply.
  std::string Login(ControlClient& c, const std::string& user, const std::string& password) {
    std::string first = Command(c, "USER " + user);
    EXPECT_EQ("331 ", first.substr(0, 4)) << first;
    return Command(c, "PASS " + password);
  }
  // Whether the server closed the connection; the driven clock moves a
  // second at a time, up to `seconds`, for delayed closes. What the server
  // still sent is kept for ReadReply.
  bool AwaitClosed(ControlClient& c, int seconds = 30) {
    for (int second = 0;; ++second) {
      loop_.RunUntilIdle();
      while (Receive(c) > 0) {
      }
      if (c.closed || second == seconds) return c.closed;
      AdvanceSeconds(1);
    }
  }
  // Whether the server sent nothing (more) and keeps the connection.
  bool Silent(ControlClient& c) {
    loop_.RunUntilIdle();
    while (Receive(c) > 0) {
    }
    return c.received.empty() && !c.closed;
  }

  // --- Data connections ---

  // PASV, then a connection to the port it announced (with a receive
  // buffer of `receive_buffer` bytes when set); -1 on failure.
  int OpenPassive(ControlClient& c, int receive_buffer = 0) {
    std::string reply = Command(c, "PASV");
    int h[4], p[2];
    if (std::sscanf(reply.c_str(), "227 Entering Passive Mode (%d,%d,%d,%d,%d,%d)", &h[0], &h[1],
                    &h[2], &h[3], &p[0], &p[1]) != 6) {
      ADD_FAILURE() << "PASV: " << reply;
      return -1;
    }
    int fd = Keep(::socket(AF_INET, SOCK_STREAM, 0));
    if (receive_buffer > 0)
      ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in sa = Loopback(static_cast<uint16_t>(p[0] * 256 + p[1]));
    EXPECT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    return fd;
  }
  // A listener of the client and PORT naming it; returns the listener.
  int OpenActive(ControlClient& c) {
    int fd = Keep(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in sa = Loopback(0);
    EXPECT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
    EXPECT_EQ(0, ::listen(fd, 4));
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    uint16_t port = ntohs(sa.sin_port);
    EXPECT_EQ("200 PORT Command successful.",
              Command(c, "PORT 127,0,0,1," + std::to_string(port / 256) + "," +
                             std::to_string(port % 256)));
    return fd;
  }
  // The server's connection to a listener of OpenActive; -1 when none came.
  int AcceptData(int listener) {
    int fd = -1;
    Until([&] { return (fd = ::accept(listener, nullptr, nullptr)) >= 0; });
    if (fd < 0) return -1;
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    return Keep(fd);
  }
  // Before a transfer command: a passive connection, or an active listener.
  int PrepareData(ControlClient& c, bool passive) {
    return passive ? OpenPassive(c) : OpenActive(c);
  }
  // After it: the data connection of what PrepareData returned.
  int TakeData(int prepared, bool passive) { return passive ? prepared : AcceptData(prepared); }
  // Everything the server sends on a data connection until it closes it.
  std::string ReadData(int fd) {
    std::string out;
    char buf[16384];
    Until([&] {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n > 0) out.append(buf, static_cast<size_t>(n));
      return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    });
    return out;
  }
  // Sends all of `data` while the loop runs (the server reads as it goes).
  bool SendData(int fd, std::string_view data) {
    size_t sent = 0;
    Until([&] {
      ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n > 0) sent += static_cast<size_t>(n);
      return sent == data.size() || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    });
    return sent == data.size();
  }
  // Ends a connection with a reset instead of an orderly close.
  void Reset(int fd) {
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    Close(fd);
  }
  void Close(int fd) {
    for (int& kept : fds_)
      if (kept == fd) kept = -1;
    ::close(fd);
  }

  // --- Files and the log ---

  fs::path root() const { return dir_ / "ftproot"; }
  void WriteFile(const std::string& relative, const std::string& content) const {
    std::ofstream(root() / relative, std::ios::binary) << content;
  }
  std::string ReadFile(const std::string& relative) const {
    std::ifstream in(root() / relative, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // The first log line containing `text`, "" when there is none.
  std::string LogLine(const std::string& text) const {
    for (const auto& [type, line] : log_)
      if (line.find(text) != std::string::npos) return line;
    return "";
  }
  // Whether the log holds exactly `line` as a line of `type` (log_message.h).
  bool Logged(int type, const std::string& line) const {
    for (const auto& [t, text] : log_)
      if (t == type && text == line) return true;
    return false;
  }
  // Waits (the clock standing still) for a log line containing `text`.
  std::string AwaitLog(const std::string& text) {
    Until([&] { return !LogLine(text).empty(); });
    return LogLine(text);
  }
  // The session number the server gave the most recent session, as the log
  // lines show it: "(000042)".
  std::string LastSessionTag() const {
    std::vector<uint32_t> numbers = SessionRegistry::Get().SessionNumbers(1000);
    if (numbers.empty()) return "";
    char tag[16];
    std::snprintf(tag, sizeof tag, "(%06u)", numbers.back());
    return tag;
  }

  const std::string& config_path() const { return config_; }
  platform::ManualClock& clock() { return clock_; }
  platform::EventLoop& loop() { return loop_; }
  RFTPSManager& server() { return *server_; }

 private:
  static sockaddr_in Loopback(uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return sa;
  }
  int Keep(int fd) {
    fds_.push_back(fd);
    return fd;
  }
  // The keys start-up reads into the process settings before the server
  // and the account store exist.
  void ApplyGlobalSwitches() {
    IniFile& ini = IniFile::ForPath(config_);
    GlobalSettings& settings = ProcessGlobalSettings();
    for (std::string_view key :
         {"Security", "CheckAnonPass", "EncryptPasswords", "LowerCaseFileDir", "SpeedLimit",
          "DeletePartialUploads", "BlockFTPBounceAttack", "BlockAntiTimeOut"})
      ReadGlobalKey(ini, key, &settings);
    RWinSocket::SetSpeedLimit(settings.speed_limit);
    Server().block_anti_timeout = settings.block_anti_time_out;
  }
  // Reads what is there; returns the bytes read, 0 at the end of the stream
  // (marking `closed`), -1 when nothing is waiting.
  ssize_t Receive(ControlClient& c) {
    char buf[4096];
    ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n > 0) c.received.append(buf, static_cast<size_t>(n));
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
      c.closed = true;
      return 0;
    }
    return n;
  }
  // The next CR LF line of the control connection.
  bool NextLine(ControlClient& c, std::string* line) {
    size_t end;
    Until([&] {
      if ((end = c.received.find("\r\n")) != std::string::npos) return true;
      return Receive(c) == 0;
    });
    end = c.received.find("\r\n");
    if (end == std::string::npos) return false;
    *line = c.received.substr(0, end);
    c.received.erase(0, end + 2);
    return true;
  }

  static inline int serial_ = 0;
  platform::ManualClock clock_;
  platform::EventLoop loop_;
  ServerMessageHub hub_;
  platform::WindowHandle window_;
  GlobalSettings saved_settings_;
  ServerState saved_server_;
  IpMaskFlags saved_ip_flags_;
  fs::path dir_;
  std::string config_;
  std::unique_ptr<RFTPSSecurity> store_;
  std::unique_ptr<RFTPSManager> server_;
  std::vector<std::pair<int, std::string>> log_;
  std::vector<int> fds_;
};

}  // namespace tovrik::testing
