// A whole session fed raw bytes: the control connection's line assembly and
// cleaning, the command dispatch in every state, and every handler's reading
// of its argument (REST, PORT, MDTM, SITE, paths ...). One server runs for the
// whole fuzzing run on 127.0.0.1 with a driven clock; each input is one
// client. The first byte chooses a login (none, alice with full rights in
// her directory, anonymous); the rest is sent as it is. Afterwards the clock
// moves on so that every time-out runs, the client goes, and the session
// must be gone: a session that outlives its connection is a leak.
//
// SITE EXEC is left out of every account (it would start programs), and the
// bounce check keeps PORT on 127.0.0.1.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "accounts/account_query.h"
#include "accounts/rftps_security.h"
#include "config/global_keys.h"
#include "config/global_settings.h"
#include "config/ini_file.h"
#include "fuzz_input.h"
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
#include "socket/rwin_socket.h"

namespace {

namespace fs = std::filesystem;
using namespace tovrik;

class Hub : public platform::MessageHandler {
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

struct Bench {
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  Hub hub;
  platform::WindowHandle window = 0;
  std::string config;
  std::unique_ptr<RFTPSSecurity> store;
  std::unique_ptr<RFTPSManager> server;
};

Bench* bench = nullptr;

void WriteConfig(const fs::path& dir) {
  const std::string root = (dir / "ftproot").string();
  fs::create_directories(dir / "ftproot" / "alice");
  fs::create_directories(dir / "ftproot" / "pub");
  std::ofstream(dir / "ftproot" / "pub" / "a.txt") << "some text\n";
  std::ofstream(dir / "ftproot" / "pub" / "msg.txt") << "%name at %dir from %ip %%s %n\n";
  std::ofstream out(bench->config, std::ios::binary);
  out << "[GLOBAL]\nPortNr=0\nEncryptPasswords=NO\nBlockFTPBounceAttack=YES\n"
      << "DirChangeMesFile=msg.txt\n"
      << "[USER=anonymous]\nHomeDir=" << root << "\nAccess1=" << root << ",RLP\nRelPaths=YES\n"
      << "[USER=alice]\nPassword=secret\nHomeDir=" << root << "/alice\nAccess1=" << root
      << "/alice,RWDLMCPA\nAccess2=" << root << "/pub,RL\nRelPaths=YES\n";
}

void StartServer() {
  const fs::path dir = fs::temp_directory_path() / ("tovrik-fuzz-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  bench->config = (dir / "TOVRIK.INI").string();
  WriteConfig(dir);
  Server().ip_names_logged = false;
  SetLogSink([](int, const std::string&) {});
  IniFile& ini = IniFile::ForPath(bench->config);
  for (std::string_view key : {"Security", "EncryptPasswords", "BlockFTPBounceAttack"})
    ReadGlobalKey(ini, key, &ProcessGlobalSettings());
  SetAccountQueryConfigPath(bench->config);
  bench->store = std::make_unique<RFTPSSecurity>(bench->config, nullptr);
  bench->store->SetPathRuleAnswerer(AnswerAccountPathRule);
  bench->store->SetMessageFileChooser(ChooseMessageFile);
  const platform::WindowHandle window = bench->window;
  bench->server = std::make_unique<RFTPSManager>(
      window, bench->config, false,
      [window](std::unique_ptr<RWinSocket> c) { return MakeSession(std::move(c), window); });
  for (int i = 0; i < 1000 && bench->server->BoundPort() == 0; ++i) {
    bench->clock.AdvanceMs(RTimer::kTickMs);
    bench->loop.RunOnce(5);
  }
  if (bench->server->BoundPort() == 0) fuzz::PropertyFailed();
}

int Connect() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(bench->server->BoundPort());
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) fuzz::PropertyFailed();
  ::fcntl(fd, F_SETFL, O_NONBLOCK);
  return fd;
}

// Runs the loop until it has been idle for a few turns, draining what the
// server sends; false when the server closed the connection.
bool Settle(int fd) {
  char buf[4096];
  bool open = true;
  for (int idle = 0, turns = 0; idle < 3 && turns < 2000; ++turns) {
    int handled = bench->loop.RunOnce(0);
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) handled += 1;
    if (n == 0) open = false;
    idle = handled ? 0 : idle + 1;
  }
  return open;
}

void Send(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) {
      if (!Settle(fd)) return;
      continue;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  bench = new Bench;
  platform::SetProcessClock(&bench->clock);
  RWinSocket::SockLibStartup();
  bench->window = bench->loop.AddWindow(&bench->hub);
  StartServer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const uint8_t login = in.Byte() % 3;
  const int fd = Connect();
  Settle(fd);
  if (login == 1) Send(fd, "USER alice\r\nPASS secret\r\n");
  if (login == 2) Send(fd, "USER anonymous\r\nPASS guest@\r\n");
  Send(fd, in.Rest());
  Settle(fd);
  // Let data connections and transfers time out, a second at a time.
  for (int second = 0; second < 130; ++second) {
    bench->clock.AdvanceMs(1000);
    bench->loop.RunUntilIdle();
  }
  ::close(fd);
  for (int turns = 0; turns < 10000 && SessionRegistry::Get().size() > 0; ++turns) {
    bench->clock.AdvanceMs(100);
    bench->loop.RunOnce(1);
  }
  if (SessionRegistry::Get().size() != 0) fuzz::PropertyFailed();
  return 0;
}
