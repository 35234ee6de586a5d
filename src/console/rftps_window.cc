#include "console/rftps_window.h"

#include <cstdio>

#include "accounts/account_query.h"
#include "config/ini_file.h"
#include "console/reload_poll.h"
#include "log/log_message.h"
#include "log/rftps_logger.h"
#include "log/string_table.h"
#include "log/text_ids.h"

namespace tovrik {

namespace {

const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

}  // namespace

const RFTPSWindow::BuiltInRow RFTPSWindow::kBuiltIns[] = {
    {ConsoleMessage::kLogLine, &RFTPSWindow::OnLogLine},
    {ConsoleMessage::kAccountQuery, &RFTPSWindow::OnAccountQuery},
    {ConsoleMessage::kConfigLost, &RFTPSWindow::OnConfigLost},
    {ConsoleMessage::kDirtyDetail, &RFTPSWindow::OnDirtyDetail},
    {ConsoleMessage::kStatusUpdate, &RFTPSWindow::OnStatusUpdate},
    {ConsoleMessage::kShowWindow, &RFTPSWindow::OnShowWindow},
    {ConsoleMessage::kToolBar, &RFTPSWindow::OnToolBar},
};

RFTPSWindow::RFTPSWindow(platform::EventLoop& loop)
    : loop_(loop), handle_(loop.AddWindow(this)), title_(MainWindowTitle(0)) {}

RFTPSWindow::~RFTPSWindow() {
  StartReloadPoll("");
  SetLogger(nullptr);
  loop_.RemoveWindow(handle_);
}

std::optional<uint32_t> RFTPSWindow::SlotOf(uint32_t msg) {
  if (FindConsoleMessage(msg) == nullptr) return std::nullopt;
  return msg - kFirstMessage;
}

void RFTPSWindow::SetHandler(ConsoleMessage msg, Handler handler) {
  handlers_[*SlotOf(MessageNumber(msg))] = std::move(handler);
}

bool RFTPSWindow::HasHandler(ConsoleMessage msg) const {
  return static_cast<bool>(handlers_[*SlotOf(MessageNumber(msg))]);
}

platform::LResult RFTPSWindow::Deliver(ConsoleMessage msg, platform::WParam wparam,
                                       platform::LParam lparam) {
  return DeliverToConsole(loop_, handle_, msg, wparam, lparam);
}

platform::LResult RFTPSWindow::OnMessage(uint32_t msg, platform::WParam wparam,
                                         platform::LParam lparam) {
  if (!SlotOf(msg)) return 0;
  auto message = static_cast<ConsoleMessage>(msg);
  for (const BuiltInRow& row : kBuiltIns) {
    if (row.msg == message) return (this->*row.run)(wparam, lparam);
  }
  return Forward(message, wparam, lparam);
}

platform::LResult RFTPSWindow::Forward(ConsoleMessage msg, platform::WParam wparam,
                                       platform::LParam lparam) {
  // A handler may replace itself while it runs; keep the running one alive.
  Handler handler = handlers_[*SlotOf(MessageNumber(msg))];
  return handler ? handler(wparam, lparam) : 0;
}

void RFTPSWindow::Changed(ModelChange change) {
  if (observer_) observer_(change);
}

platform::LResult RFTPSWindow::OnLogLine(platform::WParam wparam, platform::LParam lparam) {
  const auto* text = reinterpret_cast<const std::string*>(lparam);
  if (text == nullptr) return 0;
  if (HasHandler(ConsoleMessage::kLogLine))
    return Forward(ConsoleMessage::kLogLine, wparam, lparam);
  // No log yet (or any more): keep the line visible rather than lose it.
  std::printf("[%d] %s\n", static_cast<int>(wparam), text->c_str());
  std::fflush(stdout);
  return 0;
}

platform::LResult RFTPSWindow::OnAccountQuery(platform::WParam wparam, platform::LParam lparam) {
  auto* query = reinterpret_cast<AccountQuery*>(lparam);
  if (query == nullptr) return 0;
  if (security_off_) {
    query->Result = 1;
    return 1;
  }
  if (!HasHandler(ConsoleMessage::kAccountQuery)) {
    query->Result = 0;
    return 0;
  }
  return Forward(ConsoleMessage::kAccountQuery, wparam, lparam);
}

platform::LResult RFTPSWindow::OnConfigLost(platform::WParam wparam, platform::LParam lparam) {
  LogMessage(LOG_SECURITY, LoadString(kLogConfigUnavailable));
  return Forward(ConsoleMessage::kConfigLost, wparam, lparam);
}

platform::LResult RFTPSWindow::OnDirtyDetail(platform::WParam wparam, platform::LParam lparam) {
  const auto* text = reinterpret_cast<const std::string*>(lparam);
  if (text != nullptr) LogMessage(LOG_DIRTY, *text);
  return Forward(ConsoleMessage::kDirtyDetail, wparam, lparam);
}

platform::LResult RFTPSWindow::OnStatusUpdate(platform::WParam wparam, platform::LParam lparam) {
  const auto* update = reinterpret_cast<const StatusUpdate*>(lparam);
  if (update == nullptr) return 0;
  if (update->field == StatusUpdate::kListening) listening_ = update->value != 0;
  if (status_bar_.Apply(*update)) Changed(ModelChange::kStatusBar);
  if (tray_ && tray_->Apply(*update, listening_)) Changed(ModelChange::kTray);
  if (update->field == StatusUpdate::kThroughput) {
    const platform::Clock& clock = loop_.clock();
    history_.Add(clock.MonotonicMs(), {static_cast<int64_t>(clock.WallTime()) * 1000, update->value,
                                       status_bar_.sessions()});
    Changed(ModelChange::kHistory);
  }
  return Forward(ConsoleMessage::kStatusUpdate, wparam, lparam);
}

platform::LResult RFTPSWindow::OnShowWindow(platform::WParam wparam, platform::LParam lparam) {
  ShowMainWindow();
  return Forward(ConsoleMessage::kShowWindow, wparam, lparam);
}

platform::LResult RFTPSWindow::OnToolBar(platform::WParam wparam, platform::LParam lparam) {
  if (wparam == kToolBarShow) {
    state_.tool_bar = lparam != 0;
    Changed(ModelChange::kWindow);
  }
  Forward(ConsoleMessage::kToolBar, wparam, lparam);
  return state_.tool_bar ? 1 : 0;
}

void RFTPSWindow::SetLogger(RFTPSLogger* logger) {
  if (logger_ != nullptr) logger_->screen().SetObserver(nullptr);
  logger_ = logger;
  if (logger_ != nullptr) {
    logger_->screen().SetObserver([this](std::string_view) { Changed(ModelChange::kLog); });
  }
}

void RFTPSWindow::StartReloadPoll(const std::string& config_path) {
  if (reload_timer_ != 0) loop_.KillTimer(reload_timer_);
  reload_timer_ = 0;
  config_path_ = config_path;
  if (config_path_.empty()) return;
  reload_timer_ = loop_.SetTimer(kReloadPollMs, [this] { PollReloadRequest(); });
}

bool RFTPSWindow::PollReloadRequest() {
  if (config_path_.empty()) return false;
  IniFile& file = IniFile::ForPath(config_path_);
  if (!ReloadRequested(file)) return false;
  // A request that could not be queued stays in the file for the next poll.
  if (!loop_.PostMessage(handle_, MessageNumber(ConsoleMessage::kReloadSettings), 0, 0)) {
    return false;
  }
  ClearReloadRequest(file);
  return true;
}

void RFTPSWindow::CreateTrayIcon(bool hide_window) {
  tray_.emplace();
  tray_->Show();
  if (hide_window) {
    restore_state_ = state_.show == ShowState::kHidden ? ShowState::kNormal : state_.show;
    state_.show = ShowState::kHidden;
    tray_->SetMenus(TrayMenu::kShowMenu);
    Changed(ModelChange::kWindow);
  }
  Changed(ModelChange::kTray);
}

void RFTPSWindow::SetSessionCount(int sessions) {
  std::string title = MainWindowTitle(sessions);
  if (title == title_) return;
  title_ = std::move(title);
  Changed(ModelChange::kTitle);
}

void RFTPSWindow::ShowMainWindow() {
  if (state_.show == ShowState::kHidden || state_.show == ShowState::kMinimized) {
    state_.show = restore_state_;
  }
  if (tray_) tray_->SetMenus(TrayMenu::kHideMenu);
  Changed(ModelChange::kWindow);
}

void RFTPSWindow::MinimizeMainWindow() {
  if (state_.show != ShowState::kHidden && state_.show != ShowState::kMinimized) {
    restore_state_ = state_.show;
  }
  state_.show = tray_ ? ShowState::kHidden : ShowState::kMinimized;
  if (tray_) tray_->SetMenus(TrayMenu::kShowMenu);
  Changed(ModelChange::kWindow);
}

void RFTPSWindow::SetMenuImages(bool on) {
  if (state_.menu_images == on) return;
  state_.menu_images = on;
  Changed(ModelChange::kWindow);
}

MenuState RFTPSWindow::Menu() const {
  MenuInputs in;
  in.server_exists = server_present_;
  in.listening = listening_;
  if (logger_ != nullptr) {
    in.log_file_named = !logger_->log_file_name().empty();
    in.file_logging = logger_->file_logging();
    in.screen_logging = logger_->screen_logging();
  }
  in.tool_bar = state_.tool_bar;
  in.menu_images = state_.menu_images;
  return ComputeMenuState(in);
}

const std::string& RFTPSWindow::log_text() const {
  return logger_ != nullptr ? logger_->screen().text() : EmptyText();
}

}  // namespace tovrik
