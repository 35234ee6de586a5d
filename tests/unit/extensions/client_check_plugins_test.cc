#include "extensions/client_check_plugins.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "extensions/client_event_log.h"
#include "log/log_message.h"

namespace tovrik {
namespace {

namespace fs = std::filesystem;

const std::string kDir = TOVRIK_PLUGIN_DIR;

class ClientCheckPluginsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "tovrik-plugins-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    SetLogSink([this](int type, const std::string& text) { log_.push_back({type, text}); });
  }
  void TearDown() override {
    SetLogSink(nullptr);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  std::string WriteIni(const std::string& text) const {
    const std::string path = root_ + "/TOVRIK.INI";
    std::ofstream(path) << text;
    return path;
  }

  std::string root_;
  std::vector<std::pair<int, std::string>> log_;
};

TEST_F(ClientCheckPluginsTest, LoadsInKeyOrderAndSaysHowEachWent) {
  const std::string missing = root_ + "/missing.so";
  const std::string hook = kDir + "/refuse_hook.so";
  const std::string as_dll = kDir + "/client_check_watch.dll";
  ClientCheckPlugins plugins(WriteIni(
      "[EXTERNAL]\nClientCheckDLL1=" + kDir + "/client_check_example.so\nClientCheckDLL2=" +
      missing + "\nClientCheckDLL3=" + hook + "\nClientCheckDLL4=" + as_dll +
      "\nClientCheckDLL5=\nClientCheckDLL6=" + kDir + "/client_check_example.so\n"));
  EXPECT_TRUE(plugins.empty()) << "nothing before the first load";
  plugins.Reload();
  ASSERT_EQ(plugins.size(), 2u);
  EXPECT_EQ(plugins.libraries()[1].name, as_dll);
  const std::vector<std::pair<int, std::string>> expected = {
      {LOG_PLAIN, "Loaded external DLL " + kDir + "/client_check_example.so"},
      {LOG_PLAIN, "PROBLEM: Cannot find/load DLL " + missing +
                      " (can also happen if the DLL uses other DLLs which are not available)"},
      {LOG_PLAIN,
       "PROBLEM: Cannot find entry point in DLL " + hook + " - Is it a DLL for use with Tovrik?"},
      {LOG_PLAIN, "Loaded external DLL " + as_dll},
  };
  EXPECT_EQ(log_, expected);

  log_.clear();
  plugins.Reload();
  EXPECT_EQ(plugins.size(), 2u) << "a reload replaces the list";
  EXPECT_EQ(log_.size(), 4u);
}

TEST_F(ClientCheckPluginsTest, NotificationsAreNeverHandled) {
  ClientCheckPlugins plugins(
      WriteIni("[EXTERNAL]\nClientCheckDLL1=" + kDir + "/client_check_example.so\n"));
  plugins.Reload();
  for (uint32_t number : {uint32_t{TVRK_Connect}, uint32_t{TVRK_Close}}) {
    ClientEvent event{};
    event.event = number;
    EXPECT_FALSE(plugins.Ask(event)) << number;
  }
  ClientEvent login{};
  login.event = TVRK_Password;
  std::strcpy(login.user, "plugin");
  std::strcpy(login.aux, "plugin-secret");
  EXPECT_TRUE(plugins.Ask(login));
  EXPECT_EQ(login.flag, 1);
}

// Only plugins exporting ClientCheckConfigure (the example, not the watch)
// are told the file, and again after every reload so they re-read it.
TEST_F(ClientCheckPluginsTest, PluginsWithSettingsAreToldTheFileAtEveryLoad) {
  const std::string calls = root_ + "/calls.txt";
  ::setenv("TOVRIK_CLIENT_CONFIG_LOG", calls.c_str(), 1);
  const std::string ini =
      WriteIni("[EXTERNAL]\nClientCheckDLL1=" + kDir +
               "/client_check_watch.so\nClientCheckDLL2=" + kDir + "/client_check_example.so\n");
  ClientCheckPlugins plugins(ini);
  plugins.Reload();
  plugins.Reload();
  ::unsetenv("TOVRIK_CLIENT_CONFIG_LOG");
  std::ifstream in(calls);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const std::vector<std::string> expected(2, "example configure file=" + ini);
  EXPECT_EQ(lines, expected);
}

ClientEvent Event(uint32_t number, const char* first, const char* second = "") {
  ClientEvent event{};
  event.event = number;
  event.session = 12;
  std::strcpy(event.user, "BOB");
  std::strcpy(event.host_ip, "10.0.0.1");
  std::strcpy(event.aux, first);
  std::strcpy(event.aux + std::strlen(first) + 1, second);
  return event;
}

TEST(ClientEventLogTest, CallLinesShowArgumentsButNoPasswords) {
  const std::string pad(15, ' ');
  const std::string head = pad + "Host IP=10.0.0.1 Flag=FALSE User=\"BOB\"";
  const struct {
    ClientEvent event;
    std::vector<std::string> lines;
  } kCases[] = {
      {Event(TVRK_Password, "pw", "bob@host"),
       {"(000012) Access DLL event=TVRK_Password DLL=p.so", head,
        pad + "First  Aux[] parameter=\"******\"", pad + "Second Aux[] parameter=\"bob@host\""}},
      {Event(TVRK_IPAccess, "10.1.1.1", "host.example"),
       {"(000012) Access DLL event=TVRK_IPAccess DLL=p.so", head,
        pad + "First  Aux[] parameter=\"10.1.1.1\"",
        pad + "Second Aux[] parameter=\"host.example\""}},
      {Event(TVRK_PassChange, "newpw"),
       {"(000012) Access DLL event=TVRK_PassChange DLL=p.so", head,
        pad + "First  Aux[] parameter=\"******\""}},
      {Event(TVRK_VerifyPasswd, "oldpw"),
       {"(000012) Access DLL event=TVRK_VerifyPasswd DLL=p.so", head,
        pad + "First  Aux[] parameter=\"******\"", pad + "Second Aux[] parameter=\"\""}},
      {Event(TVRK_ReadFile, "C:\\f"),
       {"(000012) Access DLL event=TVRK_ReadFile DLL=p.so", head,
        pad + "First  Aux[] parameter=\"C:\\f\""}},
      {Event(TVRK_HomeDir, "stale"), {"(000012) Access DLL event=TVRK_HomeDir DLL=p.so", head}},
      {Event(99, "x"), {"(000012) Access DLL event=Unknown DLL=p.so", head}},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(ClientEventCallLines(c.event, "p.so"), c.lines) << c.event.event;
}

TEST(ClientEventLogTest, ResultLinesShowTheAnswer) {
  const std::string pad(15, ' ');
  ClientEvent number = Event(TVRK_HideHidden, "");
  number.flag = 1;
  const int32_t values[] = {1, 0, 7};
  const char* shown[] = {"TRUE", "FALSE", "??? (illegal return value)"};
  for (size_t i = 0; i < std::size(values); ++i) {
    std::memcpy(number.aux, &values[i], sizeof values[i]);
    EXPECT_EQ(ClientEventResultLines(number, true),
              (std::vector<std::string>{pad + "DLL HANDLED EVENT, Flag=TRUE",
                                        pad + "Aux[0] return parameter=" + shown[i]}));
  }
  ClientEvent home = Event(TVRK_HomeDir, "C:\\home");
  EXPECT_EQ(ClientEventResultLines(home, true),
            (std::vector<std::string>{pad + "DLL HANDLED EVENT, Flag=FALSE",
                                      pad + "Aux[] return parameter=\"C:\\home\""}));
  ClientEvent password = Event(TVRK_Password, "secret");
  password.flag = 1;
  EXPECT_EQ(ClientEventResultLines(password, true),
            std::vector<std::string>{pad + "DLL HANDLED EVENT, Flag=TRUE"});
  EXPECT_EQ(ClientEventResultLines(password, false), std::vector<std::string>{pad + "Not handled"});
}

}  // namespace
}  // namespace tovrik
