// The account store with real client-check plugins: the example plugins
// built from plugins/ and loaded as the configuration names them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "account_store_env.h"
#include "extensions/client_check_plugins.h"

namespace tovrik {
namespace {

using testing::AccountStoreTest;
using testing::Address;

// Both plugin paths come from the TOVRIK_PLUGIN_DIR macro, so the same full paths appear in the
// "Loaded external DLL" lines and in the event log checked below.
const std::string kExample = std::string(TOVRIK_PLUGIN_DIR) + "/client_check_example.so";
const std::string kWatch = std::string(TOVRIK_PLUGIN_DIR) + "/client_check_watch.so";

class ClientCheckStoreTest : public AccountStoreTest {
 protected:
  // Runs the base set-up first, so the temporary root exists before the plugin log path is placed
  // inside it, and the removal of that directory in TearDown takes the log with it.
  void SetUp() override {
    AccountStoreTest::SetUp();
    // The environment is set before any test makes a store; the plugins write their lines to this
    // file, and the home given here comes back in mapped form, as C:\srv\plugin-home in the first
    // test.
    plugin_log_ = Host("client.log");
    ::setenv("TOVRIK_CLIENT_LOG", plugin_log_.c_str(), 1);
    ::setenv("TOVRIK_CLIENT_HOME", "/srv/plugin-home", 1);
  }
  void TearDown() override {
    // The base TearDown resets the store, which owns the plugin set, before the variables the
    // plugins read are removed.
    AccountStoreTest::TearDown();
    ::unsetenv("TOVRIK_CLIENT_LOG");
    ::unsetenv("TOVRIK_CLIENT_HOME");
  }

  // A store over `accounts` with the plugins named in that order.
  void StartWith(const std::vector<std::string>& plugins, const std::string& accounts = "") {
    std::string ini = "[EXTERNAL]\n";
    // Numbers the entries from 1 in the order given, e.g. {kExample, kWatch} gives
    // ClientCheckDLL1=<dir>/client_check_example.so and
    // ClientCheckDLL2=<dir>/client_check_watch.so.
    for (size_t i = 0; i < plugins.size(); ++i)
      ini.append("ClientCheckDLL").append(std::to_string(i + 1)).append("=" + plugins[i] + "\n");
    ini += accounts;
    auto set = std::make_unique<ClientCheckPlugins>(ini_path_);
    // The raw pointer reaches the set after its ownership moves into the store, so it is valid
    // only while store_ holds that store; the next StartWith or Start replaces it.
    plugins_ = set.get();
    Start(ini, std::move(set));
  }

  std::vector<std::string> PluginLog() const {
    // Reads the file afresh on each call; if the file is missing, the stream fails and the list is
    // empty, which the std::remove in YesByDefaultStillAsksThePlugins relies on.
    std::ifstream in(plugin_log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool PluginLogged(const std::string& text) const {
    for (const std::string& line : PluginLog())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> LinesOfType(int type) const {
    // Filters the captured log by type: LOG_PLAIN holds the loading messages, LOG_CLIENT_CHECK the
    // event-log lines.
    std::vector<std::string> lines;
    for (const auto& [t, line] : log_)
      if (t == type) lines.push_back(line);
    return lines;
  }

  std::string plugin_log_;
  ClientCheckPlugins* plugins_ = nullptr;
};

// Appended after the [EXTERNAL] section, so alice is the only account the file itself answers for.
constexpr const char* kAlice = "[USER=alice]\nPassword=alicepw\nHomeDir=/home/alice\n";

TEST_F(ClientCheckStoreTest, PluginAnswersWhatTheFileDoesNot) {
  StartWith({kExample, kWatch}, kAlice);
  EXPECT_EQ(LinesOfType(LOG_PLAIN), (std::vector<std::string>{"Loaded external DLL " + kExample,
                                                              "Loaded external DLL " + kWatch}));
  // PLUGIN has no section in the file, so only the example plugin can accept it, and it does only
  // for "plugin-secret".
  EXPECT_EQ(Ask(TVRK_Password, "PLUGIN", "plugin-secret").result, 1);
  EXPECT_EQ(Ask(TVRK_Password, "PLUGIN", "wrong").result, 0);
  EXPECT_FALSE(PluginLogged("watch event=3")) << "the example handled it: the walk ends";
  EXPECT_EQ(Ask(TVRK_HomeDir, "plugin").aux, "C:\\srv\\plugin-home") << "POSIX answer mapped";

  EXPECT_EQ(Ask(TVRK_HomeDir, "alice").aux, "C:\\home\\alice");
  // For alice the file answers yes, so no plugin is asked at all.
  EXPECT_FALSE(PluginLogged("event=2 session=1 user=alice")) << "a yes of the file stands";
  EXPECT_EQ(Ask(TVRK_Password, "alice", "not hers").result, 0);
  EXPECT_TRUE(PluginLogged("watch event=3 flag=0 user=alice")) << "a no is put to them";
}

TEST_F(ClientCheckStoreTest, NotificationsReachEveryPlugin) {
  StartWith({kExample, kWatch});
  const uint32_t home = Address(10, 0, 0, 2);
  EXPECT_EQ(Ask(TVRK_Connect, "", "192.0.2.1", home, 42).result, 0);
  // Every plugin gets the close notification even after the example answers it, and the query
  // still reports 0.
  EXPECT_EQ(Ask(TVRK_Close, "", "", home, 42).result, 0) << "the example's 1 is ignored";
  EXPECT_EQ(PluginLog(), (std::vector<std::string>{
                             "example connect event=31 session=42 user= aux=192.0.2.1",
                             "watch event=31 flag=0 user= host=10.0.0.2 aux=192.0.2.1",
                             "example close event=32 session=42 user= aux=",
                             "watch event=32 flag=0 user= host=10.0.0.2 aux=",
                         }));
}

TEST_F(ClientCheckStoreTest, RecordChangesPassOnButOnlyAHandledAnswerCounts) {
  // Watch comes first and rewrites the aux to "watched", which the example then sees. Because only
  // a handled answer is kept, the caller still gets "preset" and 0.
  StartWith({kWatch, kExample});
  const auto answer = Ask(TVRK_SpeedLimit, "PLUGIN", "preset");
  EXPECT_EQ(answer.result, 0);
  EXPECT_EQ(answer.aux, "preset");
  EXPECT_TRUE(PluginLogged("example call event=26 session=1 user=PLUGIN aux=watched"));
}

TEST_F(ClientCheckStoreTest, PluginMayCountLoginsOnAllHomes) {
  StartWith({kExample});
  // The example answers "2" and clears the host address to 0, which asks for logins to be counted
  // over all homes rather than the one given.
  const auto answer = Ask(TVRK_MaxUsers, "PLUGIN", "", Address(10, 0, 0, 2));
  EXPECT_EQ(answer.result, 1);
  EXPECT_EQ(answer.aux, "2");
  EXPECT_EQ(answer.host_ip, 0u);
}

TEST_F(ClientCheckStoreTest, YesByDefaultStillAsksThePlugins) {
  StartWith({kWatch});
  // With no [IP-ACCESS] rules the answer is yes by default, but the plugins are still asked.
  EXPECT_EQ(Ask(TVRK_IPAccess, "", "192.0.2.1").result, 1);
  EXPECT_TRUE(PluginLogged("watch event=4"));
  EXPECT_EQ(Ask(TVRK_LogClientIP, "", "192.0.2.1").result, 1);
  EXPECT_TRUE(PluginLogged("watch event=25"));

  // This replaces the store and rewrites the file. Removing the plugin log afterwards means only
  // lines from this second store can match.
  StartWith({kWatch}, "[IP-ACCESS]\nIP1=A,192.0.2.*\n");
  std::remove(plugin_log_.c_str());
  EXPECT_EQ(Ask(TVRK_IPAccess, "", "192.0.2.1").result, 1);
  EXPECT_FALSE(PluginLogged("watch event=4")) << "a configured yes is final";
}

TEST_F(ClientCheckStoreTest, EventLogShowsNoPassword) {
  StartWith({kWatch, kExample});
  plugins_->SetEventLogging(true);
  // The session id 9 shows up as "(000009)" in the log. The second aux "plugin" is shown as it is,
  // while the first, the password, is masked.
  Ask(TVRK_Password, "PLUGIN", "plugin-secret", Address(10, 0, 0, 2), 9, "plugin");
  Ask(TVRK_VerifyPasswd, "PLUGIN", "plugin-secret", 0, 9);
  Ask(TVRK_PassChange, "PLUGIN", "plugin-secret", 0, 9);
  const std::vector<std::string> lines = LinesOfType(LOG_CLIENT_CHECK);
  for (const std::string& line : lines) EXPECT_EQ(line.find("plugin-secret"), std::string::npos);
  // Each line after a header is indented by these 15 spaces.
  const std::string pad(15, ' ');
  // Only the first ten lines are compared, covering both plugins for TVRK_Password; the two later
  // queries add more lines.
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 10),
            (std::vector<std::string>{
                "(000009) Access DLL event=TVRK_Password DLL=" + kWatch,
                pad + "Host IP=10.0.0.2 Flag=FALSE User=\"PLUGIN\"",
                pad + "First  Aux[] parameter=\"******\"",
                pad + "Second Aux[] parameter=\"plugin\"",
                pad + "Not handled",
                "(000009) Access DLL event=TVRK_Password DLL=" + kExample,
                pad + "Host IP=10.0.0.2 Flag=FALSE User=\"PLUGIN\"",
                pad + "First  Aux[] parameter=\"******\"",
                pad + "Second Aux[] parameter=\"plugin\"",
                pad + "DLL HANDLED EVENT, Flag=TRUE",
            }));
}

TEST_F(ClientCheckStoreTest, NoPluginsNoPluginLines) {
  // The first file names no plugins. The second has an empty entry and one that does not load, and
  // neither may write a line even with event logging on.
  const char* kLists[] = {"", "[EXTERNAL]\nClientCheckDLL1=\nClientCheckDLL2=x.so\n"};
  for (const char* ini : kLists) {
    // Cleared on each pass, so the second configuration is judged only by its own lines.
    log_.clear();
    auto set = std::make_unique<ClientCheckPlugins>(ini_path_);
    set->SetEventLogging(true);
    plugins_ = set.get();
    Start(ini, std::move(set));
    EXPECT_TRUE(plugins_->empty());
    Ask(TVRK_Connect, "", "192.0.2.1");
    Ask(TVRK_Password, "PLUGIN", "plugin-secret");
    EXPECT_TRUE(log_.empty()) << ini;
  }
}

TEST_F(ClientCheckStoreTest, ReloadRequestReloadsThePlugins) {
  StartWith({kExample});
  EXPECT_EQ(Ask(TVRK_Password, "PLUGIN", "plugin-secret").result, 1);
  WriteIni("[GLOBAL]\nPortNr=2121\n");
  // The rewritten file has no [EXTERNAL] section, so the reload drops the example plugin and
  // PLUGIN can no longer log in.
  store_->RequestListReload();
  EXPECT_EQ(Ask(TVRK_Password, "PLUGIN", "plugin-secret").result, 0);
  EXPECT_TRUE(plugins_->empty());
}

}  // namespace
}  // namespace tovrik
