/*
 * Drives RTovrikApp through start-up, reload and exit on a real configuration file in a temporary
 * directory. The component hooks only record their names, so each test checks which steps ran and
 * in which order. Results are read from the window model, the file, the log file, and process-wide
 * state such as Server() and the global settings. That state outlives each app, so the fixture
 * resets it, and tests that install a process clock or a language put it back before they end.
 */
#include "app/tovrik_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "accounts/account_query.h"
#include "config/config_test_util.h"
#include "config/global_settings.h"
#include "config/ini_file.h"
#include "log/string_table.h"
#include "platform/clock.h"
#include "platform/files/config_path.h"
#include "server/server_state.h"
#include "session/messages/expand_variables.h"
#include "session/messages_test_support.h"
#include "socket/rwin_socket.h"

namespace tovrik {
namespace {

using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// Copies default-built settings over the process-wide ones so that earlier tests or cases leave
// nothing behind; the defaults are built only once.
void ResetGlobalSettings() {
  static const GlobalSettings defaults;
  ProcessGlobalSettings() = defaults;
}

// The application on a real configuration file in a temporary directory,
// with hooks that only record that (and in which order) they ran.
class TovrikAppTest : public ::testing::Test {
 protected:
  // Server() flags are process-wide and reset here, and the command-line file points every test at
  // config in tmp.
  TovrikAppTest() {
    ResetGlobalSettings();
    Server().security_off = false;
    Server().block_anti_timeout = false;
    search.program_dir = tmp.path();
    search.current_dir = tmp.path();
    search.command_line_file = config;
  }
  // Destroys the app in the destructor body, before members such as loop and tmp are destroyed.
  ~TovrikAppTest() override { app.reset(); }

  void WriteConfig(const std::string& global_keys) {
    // Each file has the required Version and a log file in tmp, followed by the keys under test.
    WriteText(config, "[GLOBAL]\nVersion=2.5.13.0\nLogfile=" + log_file + "\n" + global_keys);
  }
  void Create(CommandLine line = {}) {
    // A new app replaces any earlier one, and gets recording hooks before any test calls Startup.
    app = std::make_unique<RTovrikApp>(line, loop);
    app->SetHooks(RecordingHooks());
  }
  // Appends to calls, which keeps the order in which the hooks ran.
  void Record(std::string what) { calls.push_back(std::move(what)); }
  // Text the window's log shows, used to find the start-up lines.
  std::string Screen() const { return app->window().log_text(); }

  AppHooks RecordingHooks() {
    AppHooks h;
    // rec makes a hook that records the given name; the name must outlive the hook, as the string
    // literals here do.
    auto rec = [this](const char* name) { return [this, name] { Record(name); }; };
    h.startup.create_event_hooks = rec("event hooks");
    h.startup.convert_config = rec("conversion");
    h.startup.load_message_files = rec("message files");
    h.startup.create_server = rec("server");
    h.startup.create_account_store = rec("account store");
    h.startup.apply_global_switches = [this](const GlobalSettings&) { Record("switches"); };
    // The limits are kept so tests can compare what start-up computed from the keys.
    h.startup.configure_dir_cache = [this](DirCacheLimits limits) {
      Record("dir cache");
      cache_limits = limits;
    };
    // The answer comes from the listening field, which decides the window's listening state and
    // tray icon.
    h.startup.server_listening = [this] {
      Record("listening?");
      return listening;
    };
    h.reload.account_store = rec("reload account store");
    h.reload.server = rec("reload server");
    h.reload.event_hooks = rec("reload event hooks");
    h.reload.message_files = rec("reload message files");
    h.reload.dir_cache = rec("reload dir cache");
    h.shutdown.destroy_server = rec("destroy server");
    h.shutdown.destroy_account_store = rec("destroy account store");
    h.shutdown.destroy_event_hooks = rec("destroy event hooks");
    h.shutdown.release_session_buffers = rec("release session buffers");
    h.shutdown.destroy_dir_cache = rec("destroy dir cache");
    h.shutdown.close_user_info = rec("close user info");
    return h;
  }

  TempDir tmp;
  const std::string config = tmp.File("TOVRIK.INI");
  const std::string log_file = tmp.File("ftp.log");
  ConfigSearch search;
  platform::EventLoop loop;
  std::unique_ptr<RTovrikApp> app;
  std::vector<std::string> calls;
  DirCacheLimits cache_limits{0, 0};
  bool listening = false;
};

TEST_F(TovrikAppTest, StartupRunsItsStepsAndTheComponentHooksInOrder) {
  WriteConfig("");
  listening = true;
  Create();
  ASSERT_TRUE(app->Startup(search));

  // The exact order of the component steps at start-up, with the listening query last.
  EXPECT_EQ((std::vector<std::string>{"event hooks", "conversion", "message files", "server",
                                      "account store", "switches", "dir cache", "listening?"}),
            calls);
  const std::string screen = Screen();
  size_t banner = screen.find(RTovrikApp::kBanner);
  // The later lines are searched from the sockets line on, so the checks below also fix their
  // order on the screen.
  size_t sockets = screen.find(" - Using " + RWinSocket::StackDescription() + " - max. ");
  size_t mode = screen.find("[1] ", sockets);
  size_t logging = screen.find(" - Logging messages to file C:", sockets);
  size_t starting = screen.find(" - Starting FTP Server...  (Version 2.5n (32-bit))");
  EXPECT_NE(std::string::npos, banner);
  EXPECT_LT(banner, sockets);
  EXPECT_LT(mode, logging);
  EXPECT_LT(logging, starting);
  EXPECT_NE(std::string::npos, starting);
  // The socket limit reached the status bar; the listening state the tray.
  EXPECT_EQ("0 of " + std::to_string(RWinSocket::MaxSockets()) + " Sockets",
            app->window().status_bar().pane(StatusBarModel::kSocketsPane));
  // The hook answered true, so the window counts as listening.
  EXPECT_TRUE(app->window().listening());
  ASSERT_NE(nullptr, app->window().tray());
  EXPECT_EQ(TrayIcon::kNorm, app->window().tray()->icon());
}

TEST_F(TovrikAppTest, LinesOfTheConfigurationStepReachTheLogOnceItsSettingsAreRead) {
  // A file that does not exist yet is created during start-up; its creation line still shows on
  // the screen with the [1] tag.
  search.command_line_file = tmp.File("new.ini");
  Create();
  ASSERT_TRUE(app->Startup(search));
  EXPECT_NE(std::string::npos, Screen().find("[1] "));
  EXPECT_NE(std::string::npos, Screen().find(" - TOVRIK.INI not found, creating new one\r\n"));
}

TEST_F(TovrikAppTest, SecurityOffCreatesNoAccountStoreAndAnswersEveryQueryYes) {
  struct Case {
    const char* value;
    bool off;
  } cases[] = {{"OFF", true}, {"off", true}, {"No", true}, {"maybe", false}, {"ON", false}};
  for (const Case& c : cases) {
    WriteConfig(std::string("Security=") + c.value + "\n");
    // The calls, the settings and the app are reset per case, since each Startup adds to them.
    calls.clear();
    ResetGlobalSettings();
    Create();
    app->Startup(search);
    EXPECT_EQ(c.off, app->security_off()) << c.value;
    EXPECT_EQ(c.off, Server().security_off) << c.value;
    // Security off skips creating the account store, so its hook must not have run.
    bool store = std::find(calls.begin(), calls.end(), "account store") != calls.end();
    EXPECT_EQ(!c.off, store) << c.value;
    EXPECT_EQ(c.off, Screen().find("[5] ") != std::string::npos &&
                         Screen().find(" - SECURITY SWITCHED OFF! - NO ACCESS RESTRICTIONS") !=
                             std::string::npos)
        << c.value;

    AccountQuery query;
    query.Code = TVRK_Password;
    // The query travels as an LParam pointer, and its Result is filled in during Deliver.
    app->window().Deliver(ConsoleMessage::kAccountQuery, 0,
                          reinterpret_cast<platform::LParam>(&query));
    // With security on and no account store installed the answer is no.
    EXPECT_EQ(c.off ? 1 : 0, query.Result) << c.value;
    app.reset();
  }
}

TEST_F(TovrikAppTest, GlobalSwitchesReachTheirOwners) {
  struct Case {
    const char* keys;
    DirCacheLimits cache;
    int64_t speed_limit;
    bool anti_time_out_blocked;
  } cases[] = {
      {"", {25, 600}, -1, false},
      {"DirCacheSize=400\nDirCacheTime=30\nSpeedLimit=2048\nBlockAntiTimeOut=yes\n",
       {150, 30},
       2048,
       true},
      {"DirCacheEnable=NO\nDirCacheSize=40\n", {1, 5}, -1, false},
  };
  // Per the cases, the defaults give limits of 25 and 600; DirCacheSize=400 comes out as 150, and
  // DirCacheEnable=NO gives 1 and 5 whatever the size.
  for (const Case& c : cases) {
    WriteConfig(c.keys);
    ResetGlobalSettings();
    Create();
    app->Startup(search);
    EXPECT_EQ(c.cache, cache_limits) << c.keys;
    // A speed limit of zero or less is compared as -1, which the cases use for no limit.
    EXPECT_EQ(c.speed_limit, RWinSocket::SpeedLimit() > 0 ? RWinSocket::SpeedLimit() : -1)
        << c.keys;
    EXPECT_EQ(c.anti_time_out_blocked, Server().block_anti_timeout) << c.keys;
    app.reset();
  }
}

TEST_F(TovrikAppTest, WindowPlacementFollowsTheKeysUnlessASwitchWins) {
  struct Case {
    const char* keys;
    bool hidden_switch;
    bool iconic_switch;
    ShowState show;
    bool tray;
    TrayMenu menu;
  } cases[] = {
      {"Window=10,20,300,200\nStartMaximized=Yes\n", false, false, ShowState::kMaximized, true,
       TrayMenu::kHideMenu},
      // Starting iconic hides the window to the tray; maximised is ignored.
      {"StartIconic=yes\nStartMaximized=Yes\n", false, false, ShowState::kHidden, true,
       TrayMenu::kShowMenu},
      {"StartIconic=No\n", false, true, ShowState::kHidden, true, TrayMenu::kShowMenu},
      // ON is not a true word for StartIconic.
      {"StartIconic=ON\n", false, false, ShowState::kNormal, true, TrayMenu::kHideMenu},
      {"Invisible=TRUE\n", false, false, ShowState::kHidden, false, TrayMenu::kHideMenu},
      {"Invisible=No\n", true, false, ShowState::kHidden, false, TrayMenu::kHideMenu},
  };
  // Per the cases, the hidden or iconic switch hides the window whatever the keys say; Invisible
  // or the hidden switch also removes the tray icon, while an iconic start keeps it with the show
  // menu.
  for (const Case& c : cases) {
    WriteConfig(c.keys);
    ResetGlobalSettings();
    CommandLine line;
    line.start_hidden = c.hidden_switch;
    line.start_iconic = c.iconic_switch;
    Create(line);
    app->Startup(search);
    // The show state is read from the window model right after start-up.
    EXPECT_EQ(c.show, app->window().state().show) << c.keys;
    ASSERT_EQ(c.tray, app->window().tray() != nullptr) << c.keys;
    if (c.tray) {
      EXPECT_EQ(c.menu, app->window().tray()->left_menu()) << c.keys;
    }
    app.reset();
  }
  WriteConfig("Window=10,20,300\n");  // three numbers keep the default placement
  Create();
  app->Startup(search);
  // An equal default WindowRect shows that no key value was taken.
  EXPECT_EQ(WindowRect{}, app->window().state().rect);
}

TEST_F(TovrikAppTest, WrongClockStopsStartupBeforeAnythingIsRead) {
  // A clock at 0 is not usable, so start-up stops before the file is even created and before any
  // hook runs.
  platform::ManualClock wrong(0);
  platform::SetProcessClock(&wrong);
  Create();
  bool started = app->Startup(search);
  // The real clock comes back right after Startup, before the checks, so later tests use it.
  platform::SetProcessClock(nullptr);

  EXPECT_FALSE(started);
  EXPECT_FALSE(std::filesystem::exists(config));
  EXPECT_TRUE(calls.empty());
  EXPECT_NE(std::string::npos,
            Screen().find("CHECK THE SYSTEM'S CLOCK!! DATE NEEDS TO BE SET CORRECTLY FOR SERVER "
                          "TO WORK\r\n"));
  // Exit still works after a failed start-up and asks the loop to quit.
  app->Exit();
  EXPECT_TRUE(loop.QuitRequested());
}

TEST_F(TovrikAppTest, ClockWarningIsTheStringTablesText) {
  platform::ManualClock wrong(0);
  platform::SetProcessClock(&wrong);
  // The warning is looked up in the current language, so the screen has to show the string table's
  // text for that language.
  SetLanguage(Language::kSimplifiedChinese);
  Create();
  bool started = app->Startup(search);
  // English is restored so later tests see their usual texts.
  SetLanguage(Language::kEnglish);
  platform::SetProcessClock(nullptr);
  EXPECT_FALSE(started);
  EXPECT_NE(
      std::string::npos,
      Screen().find(std::string(LoadString(kLogCheckClock, Language::kSimplifiedChinese)) + "\r\n"))
      << Screen();
}

// The uptime variables count from the start-up, not from the epoch.
TEST_F(TovrikAppTest, UptimeVariablesCountFromStartup) {
  // Zone and clock are fixed so the expanded values are known; the saved counters are put back at
  // the end.
  testing::ZoneGuard zone(testing::kMessagesZone);
  const ServerCounters saved = Server().counters;
  // start_time is zeroed so the check below shows that Startup set it to the clock's time.
  Server().counters.start_time = 0;
  Server().counters.kb_uploaded = 1536.4;
  Server().counters.kb_downloaded = 2047.6;
  platform::ManualClock clock(testing::kMessagesNow);
  platform::SetProcessClock(&clock);
  WriteConfig("");
  Create();
  ASSERT_TRUE(app->Startup(search));
  // Start-up took the start time from the process clock.
  EXPECT_EQ(Server().counters.start_time, testing::kMessagesNow);
  // Moves the clock 2 days, 3 hours, 4 minutes and 5 seconds past start-up, which the four uptime
  // variables show one by one.
  clock.AdvanceMs((2 * 86400 + 3 * 3600 + 4 * 60 + 5) * 1000LL);
  testing::FixedSource source;
  EXPECT_EQ(ExpandVariables("%ServerDays %ServerHours %ServerMins %ServerSecs %ServerAvg", source),
            "2 3 4 5 0.019");  // 3584 kB over 183835 s
  // The app goes before the clock is removed and the counters restored.
  app.reset();
  platform::SetProcessClock(nullptr);
  Server().counters = saved;
}

TEST_F(TovrikAppTest, ReloadRunsThePartsInOrderWithTheLogBetweenServerAndEventHooks) {
  WriteConfig("");
  Create();
  AppHooks hooks = RecordingHooks();
  const std::string other_log = tmp.File("other.log");
  // The server reload changes Logfile in the file, so the next hook can tell whether the log
  // settings were read between the two steps.
  hooks.reload.server = [&] {
    Record("reload server");
    IniFile::ForPath(config).WriteString("GLOBAL", "Logfile", other_log);
  };
  hooks.reload.event_hooks = [&] {
    // The logger keeps the Windows form of the path, so the new path is converted before
    // comparing.
    bool reloaded = app->logger()->log_file_name() == platform::ConfigPathToWindows(other_log);
    Record(reloaded ? "reload event hooks" : "log not reloaded");
  };
  app->SetHooks(hooks);
  app->Startup(search);
  calls.clear();
  // What an outside program does: ask for a reload through the file.
  IniFile::ForPath(config).WriteString("GLOBAL", "ReloadSettings", "TRUE");
  // The poll sees the key and posts the reload to the loop, which RunUntilIdle then runs.
  EXPECT_TRUE(app->window().PollReloadRequest());
  EXPECT_TRUE(calls.empty());  // the request is posted, not run inside the poll
  loop.RunUntilIdle();

  // The reload order, with the event hooks seeing the new log name.
  EXPECT_EQ((std::vector<std::string>{"reload account store", "reload server", "reload event hooks",
                                      "reload message files", "reload dir cache"}),
            calls);
  // The reload clears the request key, so the same request is not run twice.
  EXPECT_EQ("", IniFile::ForPath(config).ReadString("GLOBAL", "ReloadSettings"));
}

TEST_F(TovrikAppTest, ExitSavesTheWindowStateLogsGoingDownAndReleasesInOrder) {
  WriteConfig("");
  Create();
  app->Startup(search);
  calls.clear();
  app->Exit();
  app->Exit();  // a second signal during the exit changes nothing

  // Exit asks the event loop to quit.
  EXPECT_TRUE(loop.QuitRequested());
  EXPECT_EQ(
      (std::vector<std::string>{"destroy server", "destroy account store", "destroy event hooks",
                                "release session buffers", "destroy dir cache", "close user info"}),
      calls);
  // The file held none of these keys, so the window's defaults are written back.
  IniFile file(config);
  EXPECT_EQ("50,50,500,300", file.ReadString("GLOBAL", "Window"));
  EXPECT_EQ("No", file.ReadString("GLOBAL", "StartIconic"));
  EXPECT_EQ("No", file.ReadString("GLOBAL", "StartMaximized"));
  EXPECT_EQ("Yes", file.ReadString("GLOBAL", "ShowToolBar"));
  EXPECT_EQ("Yes", file.ReadString("GLOBAL", "ShowBmpMenus"));
  // 2038 is written while the log still exists, and only once.
  const std::string log = ReadText(log_file);
  // The going-down line is the last line of the log, with the [1] tag and a timestamp.
  const std::regex going_down(R"((^|\n)\[1\] \w{3} \d{2}\w{3}\d{2} \d{2}:\d{2}:\d{2} - )"
                              R"(FTP server going down\.\.\.\n$)");
  EXPECT_TRUE(std::regex_search(log, going_down)) << log;
  // One occurrence: the first and last finds agree.
  EXPECT_EQ(log.find("going down"), log.rfind("going down"));
  // Exit also shuts the socket layer down.
  EXPECT_FALSE(RWinSocket::Initialised());
}

TEST_F(TovrikAppTest, HiddenWindowSavesOnlyStartIconic) {
  WriteConfig("Window=1,2,3,4\n");
  CommandLine line;
  line.start_hidden = true;
  Create(line);
  app->Startup(search);
  app->Exit();
  IniFile file(config);
  // While hidden, the window rectangle is not written, so the file's value stays, and StartIconic
  // records the hidden start.
  EXPECT_EQ("1,2,3,4", file.ReadString("GLOBAL", "Window"));
  EXPECT_EQ("Yes", file.ReadString("GLOBAL", "StartIconic"));
}

TEST_F(TovrikAppTest, ExitLeavesAFileThatAlreadySaysTheSameAlone) {
  const std::string keys =
      "Window=50,50,500,300\nStartIconic=no\nStartMaximized=0\nShowToolBar=ON\n"
      "ShowBmpMenus=yes\n";
  // The values mean the same as the defaults in other spellings, such as no, 0 and ON, so none of
  // them is rewritten.
  WriteConfig(keys);
  const std::string before = ReadText(config);
  Create();
  app->Startup(search);
  app->Exit();
  // The file stays byte for byte the same.
  EXPECT_EQ(before, ReadText(config));
}

TEST_F(TovrikAppTest, ExitWritesOnlyTheKeyThatChanged) {
  WriteConfig(
      "Window=50,50,500,300\nStartIconic=no\nStartMaximized=0\nShowToolBar=ON\n"
      "ShowBmpMenus=yes\n");
  Create();
  app->Startup(search);
  // Turns the toolbar off; only ShowToolBar is rewritten and the other keys keep their own
  // spellings.
  app->window().Deliver(ConsoleMessage::kToolBar, kToolBarShow, 0);
  app->Exit();
  IniFile file(config);
  EXPECT_EQ("No", file.ReadString("GLOBAL", "ShowToolBar"));
  EXPECT_EQ("no", file.ReadString("GLOBAL", "StartIconic"));
  EXPECT_EQ("yes", file.ReadString("GLOBAL", "ShowBmpMenus"));
}

TEST_F(TovrikAppTest, TheConsoleStartsLastAndNotWhenHidden) {
  for (bool hidden : {false, true}) {
    SCOPED_TRACE(hidden);
    WriteConfig("");
    CommandLine line;
    line.start_hidden = hidden;
    Create(line);
    AppHooks hooks = RecordingHooks();
    // The console hooks are added to a fresh recording set, because Create installed one without
    // them.
    hooks.startup.start_console = [this] { Record("console"); };
    hooks.shutdown.stop_console = [this] { Record("stop console"); };
    app->SetHooks(hooks);
    calls.clear();
    app->Startup(search);
    // Without the hidden switch the console starts as the last start-up step; with it, the console
    // does not start at all.
    EXPECT_EQ(!hidden, !calls.empty() && calls.back() == "console");
    calls.clear();
    app->Exit();
    // The console goes first, before the server it shows.
    ASSERT_FALSE(calls.empty());
    // On exit the console stops before anything else, even when it was never started.
    EXPECT_EQ("stop console", calls.front());
    app.reset();
  }
}

}  // namespace
}  // namespace tovrik
