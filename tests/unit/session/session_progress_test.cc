// The session's three-second progress tick during file transfers: the "321"
// lines, the progress events seen by a hook plugin, and the shorter receive
// time-out of a fast upload. The clock is driven: ProgressTick() holds
// exactly one progress tick, whatever its phase.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "extensions/rftp_event_handler.h"
#include "session_harness.h"

namespace tovrik::testing {
namespace {

class SessionProgressTest : public SessionHarness {
 protected:
  ~SessionProgressTest() override {
    hooks_.reset();
    ::unsetenv("TOVRIK_HOOK_LOG");
  }

  ControlClient AliceSession(const IniSections& extra = {}) {
    StartServer(extra);
    ControlClient c = Connect();
    EXPECT_EQ("230 User logged in, proceed.", Login(c, "alice", "secret"));
    return c;
  }
  // Starts an upload of `name` and sends `size` bytes that the server reads
  // but does not yet write (they fill less than its buffer); returns the
  // data connection, still open.
  int StartUpload(ControlClient& c, const std::string& name, size_t size) {
    int fd = OpenPassive(c);
    EXPECT_EQ("150 ", Command(c, "STOR " + name).substr(0, 4));
    EXPECT_TRUE(SendData(fd, std::string(size, 'u')));
    for (int i = 0; i < 20; ++i) loop().RunOnce(5);
    return fd;
  }
  // One period of the session's progress timer, in object timer ticks.
  void ProgressTick() {
    for (int64_t i = 0; i < 3000 / RTimer::kMsPerTick; ++i) {
      clock().AdvanceMs(RTimer::kTickMs);
      loop().RunUntilIdle();
    }
  }
  // The lines the example hook plugin logged for `event`.
  std::string HookLines(int event) const {
    std::ifstream in(hook_log_);
    std::string line, lines;
    while (std::getline(in, line))
      if (line.find(" event=" + std::to_string(event) + " ") != std::string::npos)
        lines += line + "\n";
    return lines;
  }
  // Loads the example hook plugin over the configuration StartServer wrote.
  void LoadHookPlugin() {
    hook_log_ = root().parent_path() / "hooks.log";
    ::setenv("TOVRIK_HOOK_LOG", hook_log_.c_str(), 1);
    hooks_ = std::make_unique<RFTPEventHandler>(config_path(), platform::WindowHandle{});
    ASSERT_EQ(1u, hooks_->LoadedCount());
  }
  IniSections PluginSection() const {
    return {{"EXTERNAL", {{"EventHookDLL1", std::string(TOVRIK_PLUGIN_DIR) + "/refuse_hook.so"}}}};
  }

  std::filesystem::path hook_log_;
  std::unique_ptr<RFTPEventHandler> hooks_;
};

TEST_F(SessionProgressTest, ProgressLinesCountTheBytesStillInTheBuffer) {
  ControlClient c = AliceSession();
  ASSERT_EQ("200 Transfer progress notification is on.",
            Command(c, "SITE SET TRANSFERPROGRESS ON"));
  int fd = StartUpload(c, "up.bin", 1000);
  ProgressTick();
  EXPECT_EQ("321 Transferred 1000 bytes.", ReadReply(c));
  ProgressTick();
  EXPECT_TRUE(Silent(c)) << "no line while nothing moved";
  Close(fd);
  EXPECT_EQ("226 Transfer complete.", ReadReply(c));
}

TEST_F(SessionProgressTest, HookPluginSeesUploadAndDownloadProgress) {
  ControlClient c = AliceSession(PluginSection());
  LoadHookPlugin();
  c = Connect();  // a session that knows the plugin
  ASSERT_EQ("230 User logged in, proceed.", Login(c, "alice", "secret"));

  int fd = StartUpload(c, "up.bin", 1000);
  ProgressTick();
  const std::string up = HookLines(20);
  EXPECT_NE(std::string::npos, up.find("\\alice\\up.bin aux2=ASCII result=0 elapsed=")) << up;
  EXPECT_NE(std::string::npos, up.find(" bytes=1000\n")) << up;
  Close(fd);
  EXPECT_EQ("226 Transfer complete.", ReadReply(c));

  // A download the client does not read stays in progress.
  WriteFile("alice/big.bin", std::string(8 << 20, 'd'));
  ASSERT_EQ("200 Type set to I.", Command(c, "TYPE I"));
  fd = OpenPassive(c, 4096);
  EXPECT_EQ("150 ", Command(c, "RETR big.bin").substr(0, 4));
  for (int i = 0; i < 20; ++i) loop().RunOnce(5);
  ProgressTick();
  const std::string down = HookLines(21);
  EXPECT_NE(std::string::npos, down.find("\\alice\\big.bin aux2=BINARY result=0 elapsed=")) << down;
  EXPECT_EQ(std::string::npos, down.find(" bytes=0\n")) << down;
  Reset(fd);
}

TEST_F(SessionProgressTest, FastUploadGetsAShorterReceiveTimeOut) {
  ControlClient c = AliceSession();
  const int timeout = Server().packet_timeout;
  ASSERT_GT(timeout, 100);
  // 20000 bytes in the first three seconds: fast enough.
  int fd = StartUpload(c, "up.bin", 20000);
  ProgressTick();
  // Then the client stalls: the receive time-out is 10 seconds shorter.
  // Three seconds of margin either side of it.
  AdvanceSeconds(timeout - 16);
  EXPECT_TRUE(Silent(c)) << "closed early";
  AdvanceSeconds(6);
  EXPECT_EQ("426 ", ReadReply(c).substr(0, 4));
  Close(fd);
}

}  // namespace
}  // namespace tovrik::testing
