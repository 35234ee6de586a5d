// PortNr=0 with the real server object and real sockets on 127.0.0.x: the
// system chooses the number for the first listener, every other listener
// takes the same one, and the log lines name it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "log/log_message.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "server/rftps_manager.h"
#include "server/server_state.h"
#include "socket/rwin_socket.h"

namespace tovrik {
namespace {

class Ignore : public platform::MessageHandler {
 public:
  platform::LResult OnMessage(uint32_t, platform::WParam, platform::LParam) override { return 0; }
};

// Whether something listens on address:port (the kernel completes the
// handshake from the listen queue; nobody needs to accept).
bool Listens(const std::string& address, uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
  bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
  ::close(fd);
  return connected;
}

struct ChosenPortCase {
  const char* name;
  const char* ini;                     // after "[GLOBAL]\nPortNr=0\n"
  std::vector<std::string> listening;  // addresses that must answer on the chosen port
  size_t port_lines;                   // log lines that name the port
};

void PrintTo(const ChosenPortCase& c, std::ostream* os) {
  *os << c.name;
}

class ChosenPortFixture : public ::testing::Test {
 protected:
  ChosenPortFixture() : loop(clock) {
    platform::SetProcessClock(&clock);
    RWinSocket::SockLibStartup();
    SetLogSink([this](int, const std::string& text) { log.push_back(text); });
    window = loop.AddWindow(&ignore);
    dir = std::filesystem::temp_directory_path() /
          ("tovrik-port0-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(dir);
    config = (dir / "TOVRIK.INI").string();
    Server().online = true;
  }
  ~ChosenPortFixture() override {
    server.reset();
    SetLogSink(nullptr);
    RWinSocket::SockLibCleanup();
    platform::SetProcessClock(nullptr);
    std::filesystem::remove_all(dir);
  }

  // Runs the server's ticks on the driven clock until `done` (or ten
  // seconds of real time, so that a fault fails instead of hanging).
  void Until(const std::function<bool()>& done) {
    auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < stop) {
      clock.AdvanceMs(RTimer::kTickMs);
      loop.RunOnce(5);
    }
  }

  std::vector<unsigned> PortsInLog() const {
    static const std::regex kPort("port number (\\d+)");
    std::vector<unsigned> ports;
    for (const std::string& line : log) {
      std::smatch m;
      if (std::regex_search(line, m, kPort)) ports.push_back(std::stoul(m[1]));
    }
    return ports;
  }

  // Writes the configuration (PortNr=0, then `rest`).
  void Configure(const std::string& rest) {
    std::ofstream(config) << "[GLOBAL]\nPortNr=0\n" << rest;
  }

  static inline int serial = 0;
  platform::ManualClock clock;
  platform::EventLoop loop;
  Ignore ignore;
  platform::WindowHandle window;
  std::vector<std::string> log;
  std::filesystem::path dir;
  std::string config;
  std::unique_ptr<RFTPSManager> server;
};

class ChosenPortTest : public ChosenPortFixture,
                       public ::testing::WithParamInterface<ChosenPortCase> {};

TEST_P(ChosenPortTest, EveryListenerAndLogLineUsesTheNumberTheSystemChose) {
  const ChosenPortCase& c = GetParam();
  Configure(c.ini);
  server = std::make_unique<RFTPSManager>(window, config, true, nullptr);
  Until([&] { return PortsInLog().size() == c.port_lines; });

  const uint16_t port = server->port();
  ASSERT_NE(0, port);
  EXPECT_EQ(port, server->BoundPort());
  EXPECT_EQ(server->ListenerAddresses().size(), c.listening.size());
  for (const std::string& address : c.listening) EXPECT_TRUE(Listens(address, port)) << address;
  EXPECT_EQ(PortsInLog(), std::vector<unsigned>(c.port_lines, port));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChosenPortTest,
    ::testing::Values(
        ChosenPortCase{"AllAddresses", "", {"127.0.0.1"}, 1},
        ChosenPortCase{"EveryHome",
                       "ListenToIPHomesOnly=TRUE\n[IP-HOMES]\nIP1=127.0.0.1\nIP2=127.0.0.2\n"
                       "IP3=127.0.0.3\n",
                       {"127.0.0.1", "127.0.0.2", "127.0.0.3"},
                       3},
        // The first home is not on this host: it gives up after its retries
        // and the next one takes the choice.
        ChosenPortCase{"FirstHomeMissing",
                       "ListenToIPHomesOnly=TRUE\n[IP-HOMES]\nIP1=203.0.113.7\nIP2=127.0.0.2\n"
                       "IP3=127.0.0.3\n",
                       {"127.0.0.2", "127.0.0.3"},
                       2}),
    [](const auto& info) { return std::string(info.param.name); });

// A reload that adds an IP home keeps the number the running listener holds.
TEST_F(ChosenPortFixture, HomeAddedByAReloadListensOnTheChosenNumber) {
  const std::string homes = "ListenToIPHomesOnly=TRUE\n[IP-HOMES]\nIP1=127.0.0.1\n";
  Configure(homes);
  server = std::make_unique<RFTPSManager>(window, config, true, nullptr);
  Until([&] { return PortsInLog().size() == 1; });
  const uint16_t port = server->port();
  ASSERT_NE(0, port);

  Configure(homes + "IP2=127.0.0.2\n");
  server->ApplyServerSettings();
  Until([&] { return server->ListenerAddresses().size() == 2; });
  EXPECT_EQ(port, server->port());
  EXPECT_TRUE(Listens("127.0.0.1", port));
  EXPECT_TRUE(Listens("127.0.0.2", port));
}

}  // namespace
}  // namespace tovrik
