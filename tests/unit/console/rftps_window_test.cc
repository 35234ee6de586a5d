#include "console/rftps_window.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "accounts/account_query.h"
#include "config/config_test_util.h"
#include "config/ini_file.h"
#include "log/log_message.h"
#include "log/rftps_logger.h"

namespace tovrik {
namespace {

using platform::LParam;
using platform::LResult;
using platform::WParam;

class RFTPSWindowTest : public ::testing::Test {
 protected:
  RFTPSWindowTest() {
    SetLogSink([this](int type, const std::string& text) { logged.emplace_back(type, text); });
  }
  ~RFTPSWindowTest() override { SetLogSink(nullptr); }

  LResult Status(int32_t field, int32_t value, int32_t value2 = 0) {
    StatusUpdate update{field, value, value2};
    return SendStatusUpdate(loop, window.handle(), update);
  }

  platform::EventLoop loop;
  RFTPSWindow window{loop};
  std::vector<std::pair<int, std::string>> logged;
};

TEST_F(RFTPSWindowTest, MessagesGoToTheHandlerRegisteredForThem) {
  std::vector<std::pair<WParam, LParam>> seen;
  window.SetHandler(ConsoleMessage::kSessionSocket, [&](WParam w, LParam l) {
    seen.emplace_back(w, l);
    return LResult{7};
  });
  EXPECT_EQ(7, loop.SendMessage(window.handle(), 1024, 0x0203, 42));
  EXPECT_EQ(0, loop.SendMessage(window.handle(), 1043, 1, 2));  // nobody registered
  EXPECT_EQ(0, loop.SendMessage(window.handle(), 1030, 1, 2));  // not a message of the table
  EXPECT_EQ((std::vector<std::pair<WParam, LParam>>{{0x0203, 42}}), seen);

  window.SetHandler(ConsoleMessage::kSessionSocket, nullptr);
  EXPECT_FALSE(window.HasHandler(ConsoleMessage::kSessionSocket));
  EXPECT_EQ(0, loop.SendMessage(window.handle(), 1024, 0, 0));
}

TEST_F(RFTPSWindowTest, RecordsAreHandledBeforeTheSenderGoesOnAndRequestsLater) {
  std::vector<std::string> order;
  window.SetHandler(ConsoleMessage::kLogLine, [&](WParam, LParam l) {
    order.push_back("log " + *reinterpret_cast<const std::string*>(l));
    return LResult{0};
  });
  window.SetHandler(ConsoleMessage::kReloadSettings, [&](WParam, LParam) {
    order.push_back("reload");
    return LResult{0};
  });
  window.SetHandler(ConsoleMessage::kDestroySession, [&](WParam w, LParam) {
    order.push_back("destroy " + std::to_string(w));
    return LResult{0};
  });
  window.Deliver(ConsoleMessage::kReloadSettings, 0, 0);
  window.Deliver(ConsoleMessage::kDestroySession, 5, 0);
  {
    std::string text = "line";  // gone after this block: must be read at once
    SendLogLine(loop, window.handle(), LOG_SYSTEM, text);
  }
  EXPECT_EQ((std::vector<std::string>{"log line"}), order);
  loop.RunUntilIdle();
  EXPECT_EQ((std::vector<std::string>{"log line", "reload", "destroy 5"}), order);
}

TEST_F(RFTPSWindowTest, AccountQueriesAreAnsweredByTheStoreUnlessSecurityIsOff) {
  int store_calls = 0;
  auto ask = [&] {
    AccountQuery query;
    query.Result = 5;
    LResult r = window.Deliver(ConsoleMessage::kAccountQuery, 0, reinterpret_cast<LParam>(&query));
    return std::make_pair(r, query.Result);
  };
  EXPECT_EQ(std::make_pair(LResult{0}, 0), ask());  // no account store: no
  window.SetHandler(ConsoleMessage::kAccountQuery, [&](WParam, LParam l) {
    ++store_calls;
    reinterpret_cast<AccountQuery*>(l)->Result = 1;
    return LResult{1};
  });
  EXPECT_EQ(std::make_pair(LResult{1}, 1), ask());
  EXPECT_EQ(1, store_calls);
  window.SetSecurityOff(true);
  EXPECT_EQ(std::make_pair(LResult{1}, 1), ask());
  EXPECT_EQ(1, store_calls);  // security off never asks the store
}

TEST_F(RFTPSWindowTest, ConfigurationLostAndDirtyDetailsAreLoggedWithTheirTypes) {
  bool store_destroyed = false;
  window.SetHandler(ConsoleMessage::kConfigLost, [&](WParam, LParam) {
    store_destroyed = true;
    return LResult{0};
  });
  window.Deliver(ConsoleMessage::kConfigLost, 0, 0);
  loop.RunUntilIdle();
  std::string trace = "send 5 bytes";
  window.Deliver(ConsoleMessage::kDirtyDetail, 0, reinterpret_cast<LParam>(&trace));

  EXPECT_TRUE(store_destroyed);
  EXPECT_EQ((std::vector<std::pair<int, std::string>>{
                {LOG_SECURITY, "CANNOT ACCESS/CREATE TOVRIK.INI FILE! - NO FTP ACCESS"},
                {LOG_DIRTY, "send 5 bytes"}}),
            logged);
}

TEST_F(RFTPSWindowTest, StatusUpdatesReachStatusBarAndTray) {
  Status(StatusUpdate::kSessions, 2, 0);
  EXPECT_EQ(nullptr, window.tray());
  window.CreateTrayIcon(false);
  Status(StatusUpdate::kListening, 1);
  Status(StatusUpdate::kSessions, 2, 0);
  EXPECT_TRUE(window.listening());
  EXPECT_EQ("2 (0) of 0 Users", window.status_bar().pane(StatusBarModel::kUsersPane));
  EXPECT_EQ(TrayIcon::kUser, window.tray()->icon());
  EXPECT_EQ("Tovrik: 0.000 KBps 0 Socks 2 Users 0 Xfers", window.tray()->tooltip());
  Status(StatusUpdate::kListening, 0);
  EXPECT_EQ(TrayIcon::kUserOffline, window.tray()->icon());
}

TEST_F(RFTPSWindowTest, HidingToTheTrayAndShowingSwitchTheTrayMenus) {
  window.CreateTrayIcon(false);
  ASSERT_TRUE(window.tray()->shown());
  EXPECT_EQ(TrayMenu::kHideMenu, window.tray()->right_menu());
  window.mutable_state().show = ShowState::kMaximized;
  window.MinimizeMainWindow();
  EXPECT_EQ(ShowState::kHidden, window.state().show);
  EXPECT_EQ(TrayMenu::kShowMenu, window.tray()->right_menu());

  window.Deliver(ConsoleMessage::kShowWindow, 0, 0);  // a double click on the tray
  loop.RunUntilIdle();
  EXPECT_EQ(ShowState::kMaximized, window.state().show);
  EXPECT_EQ(TrayMenu::kHideMenu, window.tray()->left_menu());
}

TEST_F(RFTPSWindowTest, ToolBarRequestShowsHidesAndAnswers) {
  EXPECT_EQ(1, window.Deliver(ConsoleMessage::kToolBar, kToolBarQuery, 0));
  window.Deliver(ConsoleMessage::kToolBar, kToolBarShow, 0);
  EXPECT_FALSE(window.state().tool_bar);
  EXPECT_EQ(0, window.Deliver(ConsoleMessage::kToolBar, kToolBarQuery, 0));
}

TEST_F(RFTPSWindowTest, MenuMarksFollowServerLogAndWindow) {
  MenuState menu = window.Menu();
  EXPECT_FALSE(menu.online.enabled);
  EXPECT_FALSE(menu.file_logging.enabled);
  window.SetServerPresent(true);
  Status(StatusUpdate::kListening, 1);
  RFTPSLogger logger(RFTPSLogger::Options{false});
  window.SetLogger(&logger);
  menu = window.Menu();
  EXPECT_EQ((MenuItemState{true, true}), menu.online);
  EXPECT_EQ((MenuItemState{false, false}), menu.file_logging);  // no log file name
  EXPECT_EQ((MenuItemState{true, true}), menu.screen_logging);
  EXPECT_EQ((MenuItemState{true, true}), menu.tool_bar);
  window.SetLogger(nullptr);
}

TEST_F(RFTPSWindowTest, LogWindowShowsTheLoggersScreenLog) {
  RFTPSLogger logger(RFTPSLogger::Options{false});
  std::vector<RFTPSWindow::ModelChange> changes;
  window.SetChangeObserver([&](RFTPSWindow::ModelChange c) { changes.push_back(c); });
  EXPECT_EQ("", window.log_text());
  window.SetLogger(&logger);
  logger.LogMessage(LOG_PLAIN, "hello");
  EXPECT_EQ("hello\r\n", window.log_text());
  EXPECT_EQ((std::vector<RFTPSWindow::ModelChange>{RFTPSWindow::ModelChange::kLog}), changes);
  window.SetLogger(nullptr);
}

TEST_F(RFTPSWindowTest, TitleCountsSessions) {
  EXPECT_EQ("Tovrik [0]", window.title());
  window.SetSessionCount(3);
  EXPECT_EQ("Tovrik [3]", window.title());
}

// The reload poll on a real file: which words ask for a reload, and that a
// request is taken once.
class ReloadPollTest : public RFTPSWindowTest {
 protected:
  ReloadPollTest() {
    window.SetHandler(ConsoleMessage::kReloadSettings, [this](WParam, LParam) {
      ++reloads;
      return LResult{0};
    });
  }
  testing::TempDir tmp;
  const std::string config = tmp.File("TOVRIK.INI");
  int reloads = 0;
};

TEST_F(ReloadPollTest, OnlyTrueYesAndOneAskForAReload) {
  struct Case {
    const char* value;  // null: no key
    bool acts;
  } cases[] = {
      {"TRUE", true}, {"true", true},   {"Yes", true}, {"1", true}, {"ON", false},
      {"on", false},  {"FALSE", false}, {"2", false},  {"", false}, {nullptr, false},
  };
  window.StartReloadPoll(config);
  for (const Case& c : cases) {
    testing::WriteText(config, c.value ? std::string("[GLOBAL]\nReloadSettings=") + c.value + "\n"
                                       : std::string("[GLOBAL]\n"));
    reloads = 0;
    EXPECT_EQ(c.acts, window.PollReloadRequest()) << (c.value ? c.value : "(none)");
    loop.RunUntilIdle();
    EXPECT_EQ(c.acts ? 1 : 0, reloads) << (c.value ? c.value : "(none)");
    std::string left = IniFile(config).ReadString("GLOBAL", "ReloadSettings", "(deleted)");
    EXPECT_EQ(c.acts ? "(deleted)" : (c.value ? c.value : "(deleted)"), left);
  }
}

TEST_F(ReloadPollTest, RequestThatCannotBeQueuedStaysForTheNextPoll) {
  window.StartReloadPoll(config);
  testing::WriteText(config, "[GLOBAL]\nReloadSettings=YES\n");
  loop.SetPostLimit(0);
  EXPECT_FALSE(window.PollReloadRequest());
  EXPECT_EQ("YES", IniFile(config).ReadString("GLOBAL", "ReloadSettings"));
  loop.SetPostLimit(platform::EventLoop::kDefaultPostLimit);
  EXPECT_TRUE(window.PollReloadRequest());
  loop.RunUntilIdle();
  EXPECT_EQ(1, reloads);
  EXPECT_FALSE(window.PollReloadRequest());
}

TEST_F(ReloadPollTest, PollRunsEveryFifteenSeconds) {
  platform::ManualClock clock;
  platform::EventLoop timed(clock);
  RFTPSWindow polled(timed);
  int count = 0;
  polled.SetHandler(ConsoleMessage::kReloadSettings, [&](WParam, LParam) {
    ++count;
    return LResult{0};
  });
  polled.StartReloadPoll(config);
  testing::WriteText(config, "[GLOBAL]\nReloadSettings=1\n");
  clock.AdvanceMs(14999);
  timed.RunUntilIdle();
  EXPECT_EQ(0, count);
  clock.AdvanceMs(1);
  timed.RunUntilIdle();
  EXPECT_EQ(1, count);
}

// What the running server shows over whole poll periods: "ON" is never taken
// (no reload, the key stays as written), and a request written later is
// taken by the next poll.
TEST_F(ReloadPollTest, TimedPollsLeaveOnAloneAndTakeALaterRequest) {
  platform::ManualClock clock;
  platform::EventLoop timed(clock);
  RFTPSWindow polled(timed);
  int count = 0;
  polled.SetHandler(ConsoleMessage::kReloadSettings, [&](WParam, LParam) {
    ++count;
    return LResult{0};
  });
  testing::WriteText(config, "[GLOBAL]\nReloadSettings=ON\n");
  polled.StartReloadPoll(config);
  for (int poll = 0; poll < 3; ++poll) {
    clock.AdvanceMs(RFTPSWindow::kReloadPollMs);
    timed.RunUntilIdle();
  }
  EXPECT_EQ(0, count);
  EXPECT_EQ("ON", IniFile(config).ReadString("GLOBAL", "ReloadSettings"));

  testing::WriteText(config, "[GLOBAL]\nReloadSettings=TRUE\n");
  clock.AdvanceMs(RFTPSWindow::kReloadPollMs);
  timed.RunUntilIdle();
  EXPECT_EQ(1, count);
  EXPECT_EQ("(deleted)", IniFile(config).ReadString("GLOBAL", "ReloadSettings", "(deleted)"));
}

}  // namespace
}  // namespace tovrik
