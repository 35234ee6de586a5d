// ConsoleHub: the main-thread side of the web console. It answers the
// requests the HTTP threads send it (ConsoleCall, see console_request.h):
// the state snapshot, the menu commands with their log lines, the exit
// dialog and its answer, the first event of each event stream. It also
// watches the main window's model and publishes what changed to the event
// streams: the log window's new text, the status bar, tray and title
// (coalesced to one "status" event per kFlushDelayMs at most), and the view
// switches with the menus.
//
// Ownership: owned by the web console; it does not own the window, the
// streams or the actions. It registers itself as a window of the event loop
// and as the main window's change observer, and removes both when closed.
// Main thread only, apart from the SendMessage the HTTP threads use.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "config/global_settings.h"
#include "console/console_request.h"
#include "console/console_snapshot.h"
#include "console/exit_dialog.h"
#include "console/rftps_window.h"
#include "console/user_info_service.h"
#include "console/web/event_streams.h"
#include "platform/event_loop.h"

namespace tovrik {

class ConsoleHub final : public platform::MessageHandler {
 public:
  static constexpr int64_t kFlushDelayMs = 250;

  // What the hub cannot do from the model alone; empty slots mean "no".
  struct Actions {
    // The switches that keep the exit dialog away (u, h, auto-start).
    std::function<ExitAskingFlags()> exit_flags;
    // The orderly exit; run in a later turn of the loop, after the answer.
    std::function<void()> exit;
    // LogFont when it parses.
    std::function<std::optional<LogFontSpec>()> log_font;
    // The user information window's configuration file and the account
    // store's reload flag.
    std::string config_path;
    std::function<void()> reload_accounts;
    // The setup pages (kSetup requests).
    std::function<ConsoleAnswer(const ConsoleRequest&)> setup;
  };

  ConsoleHub(RFTPSWindow& window, EventStreams& streams, Actions actions);
  ~ConsoleHub() override;
  ConsoleHub(const ConsoleHub&) = delete;
  ConsoleHub& operator=(const ConsoleHub&) = delete;

  // The window the HTTP threads send kConsoleCallMessage to.
  platform::WindowHandle handle() const { return handle_; }

  ConsoleAnswer Handle(const ConsoleRequest& request);
  // Publishes now what changed since the last flush.
  void Flush();
  // Ends every stream with the "exit" event and stops answering: senders
  // still waiting, and later ones, get 0. Runs once.
  void Close();

  platform::LResult OnMessage(uint32_t msg, platform::WParam wparam,
                              platform::LParam lparam) override;

 private:
  ConsoleAnswer State(const std::string& csrf);
  ConsoleAnswer Command(int id, const std::string& csrf);
  ConsoleAnswer ExitCommand();
  ConsoleAnswer ExitAnswer(bool ok, bool wait);
  ConsoleAnswer StartStream(uint64_t stream);
  ConsoleAnswer LoginResult(bool ok, const std::string& peer);
  bool RunSwitch(int id);
  void BeginExit();

  void OnModelChange(RFTPSWindow::ModelChange change);
  void ScheduleFlush();
  void PublishLog();
  void ResendState(const std::vector<std::pair<EventStreams::StreamId, std::string>>& streams);
  ConsoleFacts Facts() const;
  int64_t NowUnixMs() const;
  nlohmann::json Snapshot(const std::string& csrf) const;
  std::string StateEvent(const std::string& csrf) const;

  RFTPSWindow& window_;
  EventStreams& streams_;
  Actions actions_;
  platform::EventLoop& loop_;
  platform::WindowHandle handle_;
  bool closed_ = false;

  bool status_dirty_ = false;
  bool view_dirty_ = false;
  bool log_dirty_ = false;
  platform::TimerId flush_timer_ = 0;
  // Positions in the screen log's stream (ScreenLog::appended / dropped) as
  // far as the streams have been told.
  uint64_t log_sent_upto_ = 0;
  uint64_t log_seen_dropped_ = 0;
  UserInfoService user_info_;
};

}  // namespace tovrik
