// RFTPSWindow: the main window. It is the hub of the event model (every
// component reports to it with one of the numbered messages of
// console_messages.h and it hands each message to the component that owns
// it) and it keeps the model of what the operator sees: the status bar
// panes, the tray icon, the menu check marks, the window's placement and
// title, and the log window's text (the logger's screen log). Views only
// display this model; none is needed for the server to run.
//
// Message handling: a few messages have a built-in part (log line, account
// query, configuration lost, dirty detail, status update, show window, tool
// bar); every message can also have one handler registered by the component
// that owns it (the server registers 1024, 1025, 1041 and 1043, the
// application 1026, 1028, 1029 and 1039 ...). A built-in part runs first and
// decides whether the registered handler runs; a message without either is
// answered with 0.
//
// Ownership: created and owned by the application for the life of the
// process; it does not own the handlers' targets, the logger or the loop.
// A registered handler must stay valid until it is removed or the window is
// destroyed. Main thread only; other threads reach it through EventLoop's
// PostMessage / SendMessage with handle().
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console/console_messages.h"
#include "console/main_window_state.h"
#include "console/menu_state.h"
#include "console/status_bar_model.h"
#include "console/throughput_history.h"
#include "console/tray_model.h"
#include "platform/event_loop.h"

namespace tovrik {

class RFTPSLogger;

class RFTPSWindow final : public platform::MessageHandler {
 public:
  static constexpr char kClassName[] = "RTovrikWinClass";
  static constexpr int64_t kReloadPollMs = 15000;

  using Handler = std::function<platform::LResult(platform::WParam, platform::LParam)>;

  // What changed in the model, for a view that wants to refresh.
  // kHistory: a throughput sample was added (once per throughput update,
  // whether or not the pane's text changed).
  enum class ModelChange : uint8_t { kStatusBar, kTray, kTitle, kWindow, kLog, kHistory };
  using ChangeObserver = std::function<void(ModelChange)>;

  explicit RFTPSWindow(platform::EventLoop& loop);
  ~RFTPSWindow() override;
  RFTPSWindow(const RFTPSWindow&) = delete;
  RFTPSWindow& operator=(const RFTPSWindow&) = delete;

  platform::WindowHandle handle() const { return handle_; }
  platform::EventLoop& loop() const { return loop_; }

  // --- Registration ---
  // Sets the handler of `msg`, replacing an earlier one; nullptr removes it.
  void SetHandler(ConsoleMessage msg, Handler handler);
  bool HasHandler(ConsoleMessage msg) const;
  // Sends or posts `msg` to this window as the message table says.
  platform::LResult Deliver(ConsoleMessage msg, platform::WParam wparam, platform::LParam lparam);

  // --- Settings of the built-in parts ---
  // Security off: every account query (1028) is answered yes.
  void SetSecurityOff(bool off) { security_off_ = off; }
  // The log window shows this logger's screen log; the menu marks follow its
  // switches; the window watches its screen log for the kLog change.
  // nullptr: no log (an empty log window). The logger must outlive its use.
  void SetLogger(RFTPSLogger* logger);
  RFTPSLogger* logger() const { return logger_; }
  // Whether the server object exists (the On-line menu item).
  void SetServerPresent(bool present) { server_present_ = present; }

  // --- Reload poll ---
  // Every 15 seconds reads ReloadSettings from `config_path`; a request posts
  // message 1039 to this window and deletes the key. "" stops the poll.
  void StartReloadPoll(const std::string& config_path);
  // One poll now (what the timer runs). Returns whether a reload was posted.
  bool PollReloadRequest();

  // --- Model ---
  const StatusBarModel& status_bar() const { return status_bar_; }
  // The last ten minutes of throughput samples, for the console's chart.
  const ThroughputHistory& history() const { return history_; }
  bool listening() const { return listening_; }
  // The tray icon, or null while there is none.
  const TrayIconModel* tray() const { return tray_ ? &*tray_ : nullptr; }
  // Creates the tray icon, shown at once. With `hide_window` (starting
  // iconic, auto-start) the main window is hidden and only the tray remains.
  void CreateTrayIcon(bool hide_window);
  void DestroyTrayIcon() { tray_.reset(); }

  const MainWindowState& state() const { return state_; }
  MainWindowState& mutable_state() { return state_; }
  const std::string& title() const { return title_; }
  // Sets the title to "Tovrik [%d]".
  void SetSessionCount(int sessions);
  // Shows the main window (message 1040, the Show Window command).
  void ShowMainWindow();
  // Minimising hides the window to the tray when a tray icon exists.
  void MinimizeMainWindow();
  // The View, Menu Images switch.
  void SetMenuImages(bool on);
  MenuState Menu() const;
  // The log window's text ("" without a logger).
  const std::string& log_text() const;

  void SetChangeObserver(ChangeObserver observer) { observer_ = std::move(observer); }

  platform::LResult OnMessage(uint32_t msg, platform::WParam wparam,
                              platform::LParam lparam) override;

 private:
  using BuiltIn = platform::LResult (RFTPSWindow::*)(platform::WParam, platform::LParam);
  struct BuiltInRow {
    ConsoleMessage msg;
    BuiltIn run;
  };
  static constexpr uint32_t kFirstMessage = 1024;
  static constexpr uint32_t kSlotCount = 20;
  static const BuiltInRow kBuiltIns[];

  static std::optional<uint32_t> SlotOf(uint32_t msg);
  platform::LResult Forward(ConsoleMessage msg, platform::WParam wparam, platform::LParam lparam);
  void Changed(ModelChange change);

  platform::LResult OnLogLine(platform::WParam wparam, platform::LParam lparam);
  platform::LResult OnAccountQuery(platform::WParam wparam, platform::LParam lparam);
  platform::LResult OnConfigLost(platform::WParam wparam, platform::LParam lparam);
  platform::LResult OnDirtyDetail(platform::WParam wparam, platform::LParam lparam);
  platform::LResult OnStatusUpdate(platform::WParam wparam, platform::LParam lparam);
  platform::LResult OnShowWindow(platform::WParam wparam, platform::LParam lparam);
  platform::LResult OnToolBar(platform::WParam wparam, platform::LParam lparam);

  platform::EventLoop& loop_;
  platform::WindowHandle handle_;
  std::array<Handler, kSlotCount> handlers_;

  bool security_off_ = false;
  bool server_present_ = false;
  RFTPSLogger* logger_ = nullptr;

  std::string config_path_;
  platform::TimerId reload_timer_ = 0;

  StatusBarModel status_bar_;
  ThroughputHistory history_;
  bool listening_ = false;
  std::optional<TrayIconModel> tray_;
  MainWindowState state_;
  ShowState restore_state_ = ShowState::kNormal;  // what showing the window returns to
  std::string title_;
  ChangeObserver observer_;
};

}  // namespace tovrik
