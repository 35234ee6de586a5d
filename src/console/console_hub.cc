/*
 * The main-thread hub for the web console. HTTP threads hand it a ConsoleCall through
 * kConsoleCallMessage; OnMessage routes the call through Handle, and every answer is a status plus
 * a JSON body. Model changes only set dirty flags and arm a single timer, and Flush then publishes
 * "log", "view" and "status" events to the started streams. Streams that overflowed are sent a
 * full "state" event instead. The log counters record how far the streams have been told, so each
 * "log" event carries only new text.
 */
#include "console/console_hub.h"

#include <string>
#include <utility>

#include "console/main_menu.h"
#include "log/log_message.h"
#include "log/rftps_logger.h"
#include "log/string_table.h"
#include "server/rftps_manager.h"
#include "server/server_state.h"

namespace tovrik {

namespace {

using nlohmann::json;

ConsoleAnswer Answer(int status, const json& body) {
  return {status, DumpJson(body)};
}

ConsoleAnswer Error(int status, const char* text) {
  return Answer(status, {{"error", text}});
}

}  // namespace

// user_info_ reads actions_ after it has been moved in; this works only because actions_ is
// declared before user_info_. The log counters start at the screen log's current position, so only
// text appended later goes out as "log" events.
ConsoleHub::ConsoleHub(RFTPSWindow& window, EventStreams& streams, Actions actions)
    : window_(window),
      streams_(streams),
      actions_(std::move(actions)),
      loop_(window.loop()),
      handle_(loop_.AddWindow(this)),
      user_info_(window, streams, {actions_.config_path, actions_.reload_accounts}) {
  if (const RFTPSLogger* logger = window_.logger()) {
    log_sent_upto_ = logger->screen().appended();
    log_seen_dropped_ = logger->screen().dropped();
  }
  window_.SetChangeObserver([this](RFTPSWindow::ModelChange change) { OnModelChange(change); });
}

ConsoleHub::~ConsoleHub() {
  Close();
}

// The flush must come before closed_ is set, because Flush does nothing once closed_ is true.
// Clearing the observer stops later model changes from reaching this hub, and the loop window is
// closed last.
void ConsoleHub::Close() {
  if (closed_) return;
  Flush();
  closed_ = true;
  streams_.EndAll(FormatSseEvent("exit", R"({"ending":true})"));
  window_.SetChangeObserver(nullptr);
  if (flush_timer_ != 0) loop_.KillTimer(flush_timer_);
  flush_timer_ = 0;
  loop_.CloseWindow(handle_);
}

platform::LResult ConsoleHub::OnMessage(uint32_t msg, platform::WParam, platform::LParam lparam) {
  // lparam is only reinterpreted here; it is used after the message number and null checks pass.
  // Returning 1 tells the sender that call->answer was filled.
  auto* call = reinterpret_cast<ConsoleCall*>(lparam);
  if (msg != kConsoleCallMessage || call == nullptr || closed_) return 0;
  call->answer = Handle(call->request);
  return 1;
}

ConsoleAnswer ConsoleHub::Handle(const ConsoleRequest& request) {
  using Kind = ConsoleRequest::Kind;
  switch (request.kind) {
    case Kind::kState:
      return State(request.csrf);
    case Kind::kCommand:
      return Command(request.command, request.csrf);
    case Kind::kExitAnswer:
      return ExitAnswer(request.ok, request.wait);
    case Kind::kStartStream:
      return StartStream(request.stream);
    case Kind::kLoginResult:
      return LoginResult(request.ok, request.peer);
    case Kind::kUserInfo: {
      // Parsing without exceptions gives a discarded value on bad JSON. Anything that is not an
      // object is replaced by an empty object.
      json body = json::parse(request.body, nullptr, false);
      if (!body.is_object()) body = json::object();
      return user_info_.Handle(request.op, request.session, body);
    }
    case Kind::kSetup:
      if (!actions_.setup) return Error(404, "no setup pages");
      return actions_.setup(request);
  }
  return Error(400, "unknown request");
}

// ---- Requests ----

ConsoleAnswer ConsoleHub::State(const std::string& csrf) {
  return Answer(200, Snapshot(csrf));
}

ConsoleAnswer ConsoleHub::Command(int id, const std::string& csrf) {
  // Order of checks: an unknown id gets 400 and a command disabled in the current menu gets 409.
  // Page and help commands only tell the page what to open, exit goes to the dialog, and
  // everything else runs as a switch.
  if (!IsKnownCommand(id)) return Error(400, "unknown command");
  if (!CommandState(id, window_.Menu()).enabled) return Error(409, "not available");
  if (const char* page = CommandPageName(id)) {
    return Answer(200, {{"open", std::string("/page/") + page}});
  }
  if (id == kCmdHelpTopics || id == kCmdHelpOverview) return Answer(200, {{"open", "/help"}});
  if (id == kCmdExit) return ExitCommand();
  if (!RunSwitch(id)) return Error(409, "not available");
  // A switch may change the menus and the status, so both are published now, and the answer also
  // carries a fresh snapshot.
  view_dirty_ = status_dirty_ = true;
  Flush();
  return Answer(200, {{"ok", true}, {"state", Snapshot(csrf)}});
}

bool ConsoleHub::RunSwitch(int id) {
  RFTPSLogger* logger = window_.logger();
  switch (id) {
    case kCmdOnline:
      if (RFTPSManager* server = RFTPSManager::Instance()) {
        server->ToggleOnline();
        return true;
      }
      return false;
    case kCmdFileLogging:
    case kCmdScreenLogging:
    case kCmdClear:
      if (logger == nullptr) return false;
      if (id == kCmdFileLogging) logger->FileLoggingCommand();
      if (id == kCmdScreenLogging) logger->ScreenLoggingCommand();
      if (id == kCmdClear) {
        // Pending text is published before the clear. The counters then move to the cleared log's
        // position, so later "log" events carry nothing from before the clear.
        PublishLog();
        logger->screen().Clear();
        log_sent_upto_ = logger->screen().appended();
        log_seen_dropped_ = logger->screen().dropped();
        streams_.Publish(FormatSseEvent("clear", "{}"));
      }
      return true;
    case kCmdCopy:  // the page copies its own selection
      return true;
    case kCmdToolBar:
      // lparam 1 shows the tool bar and 0 hides it: the opposite of its current state.
      window_.Deliver(ConsoleMessage::kToolBar, kToolBarShow, window_.state().tool_bar ? 0 : 1);
      return true;
    case kCmdMenuImages:
      window_.SetMenuImages(!window_.state().menu_images);
      return true;
    case kCmdShowWindow:
      window_.ShowMainWindow();
      return true;
    case kCmdHideWindow:
      window_.MinimizeMainWindow();
      return true;
    default:
      return false;
  }
}

ConsoleAnswer ConsoleHub::ExitCommand() {
  ExitAskingFlags flags = actions_.exit_flags ? actions_.exit_flags() : ExitAskingFlags{};
  int sessions = Server().counters.sessions;
  // When the flags or the session count keep the dialog away, the exit starts at once. Otherwise
  // the page is given the dialog, preset with the current wait choice.
  if (!ExitDialogApplies(flags, sessions)) {
    BeginExit();
    return Answer(200, {{"exiting", true}});
  }
  json dialog = {{"kind", "exit"},
                 {"group", kExitDialogGroup},
                 {"text", ExitDialogText(sessions)},
                 {"wait_label", kExitDialogWaitLabel},
                 {"wait", Server().exit_pending}};
  return Answer(200, {{"dialog", std::move(dialog)}});
}

ConsoleAnswer ConsoleHub::ExitAnswer(bool ok, bool wait) {
  ExitDecision decision = DecideExitAnswer(ok, wait, Server().exit_pending);
  if (decision.log_text != 0) LogMessage(LOG_SYSTEM, LoadString(decision.log_text));
  // Status is marked and flushed only when exit_pending actually changes.
  if (Server().exit_pending != decision.exit_pending) {
    Server().exit_pending = decision.exit_pending;
    status_dirty_ = true;
    Flush();
  }
  // Waiting for users when there are none left: nothing would end the wait.
  bool exit_now = decision.choice == ExitChoice::kExitNow ||
                  (decision.choice == ExitChoice::kWaitForUsers && Server().counters.sessions == 0);
  if (!exit_now) return Answer(200, {{"ok", true}});
  BeginExit();
  return Answer(200, {{"exiting", true}});
}

void ConsoleHub::BeginExit() {
  // Later, so that this request is answered before the console closes.
  if (actions_.exit) loop_.PostTask(actions_.exit);
}

ConsoleAnswer ConsoleHub::StartStream(uint64_t stream) {
  std::optional<std::string> csrf = streams_.CsrfOf(stream);
  if (!csrf) return Error(410, "stream closed");
  // Whatever is pending goes to the other streams first; this one starts
  // with the state that already holds it.
  Flush();
  // Start also fails if the stream closed after CsrfOf, and that case gives 410 too.
  if (!streams_.Start(stream, StateEvent(*csrf))) return Error(410, "stream closed");
  return Answer(200, {{"ok", true}});
}

ConsoleAnswer ConsoleHub::LoginResult(bool ok, const std::string& peer) {
  LogMessage(LOG_SECURITY, ok ? "Web console: operator logged in from " + peer
                              : "Web console: wrong password from " + peer);
  return Answer(200, {{"ok", true}});
}

// ---- Events ----

void ConsoleHub::OnModelChange(RFTPSWindow::ModelChange change) {
  using Change = RFTPSWindow::ModelChange;
  // Log changes mark only the log. Window changes mark the view and the status. Every other change
  // marks only the status.
  if (change == Change::kLog) {
    log_dirty_ = true;
  } else if (change == Change::kWindow) {
    view_dirty_ = status_dirty_ = true;
  } else {
    status_dirty_ = true;
  }
  ScheduleFlush();
}

void ConsoleHub::ScheduleFlush() {
  // One timer at a time coalesces changes: ten changes within kFlushDelayMs give a single flush.
  // With no started stream, no timer is armed; the flags stay set until the next Flush.
  if (flush_timer_ != 0 || closed_ || streams_.started_count() == 0) return;
  flush_timer_ = loop_.SetTimer(kFlushDelayMs, [this] { Flush(); });
}

void ConsoleHub::Flush() {
  if (flush_timer_ != 0) loop_.KillTimer(flush_timer_);
  flush_timer_ = 0;
  if (closed_) return;
  if (streams_.started_count() == 0) {
    // Nobody to tell: a stream that starts gets everything in its state.
    status_dirty_ = view_dirty_ = log_dirty_ = false;
    if (const RFTPSLogger* logger = window_.logger()) {
      log_sent_upto_ = logger->screen().appended();
      log_seen_dropped_ = logger->screen().dropped();
    }
    return;
  }
  if (log_dirty_) PublishLog();
  if (view_dirty_) streams_.Publish(FormatSseEvent("view", DumpJson(ViewJson(window_))));
  if (status_dirty_) {
    streams_.Publish(FormatSseEvent("status", DumpJson(StatusJson(window_, Facts(), NowUnixMs()))));
  }
  status_dirty_ = view_dirty_ = log_dirty_ = false;
  // Overflowed streams have lost events, so each one is restarted with a full state event.
  ResendState(streams_.Overflowed());
}

void ConsoleHub::PublishLog() {
  log_dirty_ = false;
  const RFTPSLogger* logger = window_.logger();
  if (logger == nullptr) return;
  const ScreenLog& screen = logger->screen();
  uint64_t appended = screen.appended();
  uint64_t dropped = screen.dropped();
  // Nothing appended and nothing trimmed since the last event, so no event is sent.
  if (appended == log_sent_upto_ && dropped == log_seen_dropped_) return;
  // Example: sent up to 100 while 120 have been dropped, so positions 100 to 119 are gone without
  // ever being sent.
  if (log_sent_upto_ < dropped) {
    // Text that was never sent is gone already: only a full state helps.
    ResendState(streams_.Started());
  } else {
    std::string_view added = screen.text();
    // text() begins at position dropped, so the unsent part starts log_sent_upto_ - dropped into
    // it. Example: dropped 40 and sent up to 100 means skipping 60.
    added.remove_prefix(static_cast<size_t>(log_sent_upto_ - dropped));
    // trimmed tells the page that old text has left the front of the log since the last event.
    json event = {{"append", added}, {"trimmed", dropped != log_seen_dropped_}};
    streams_.Publish(FormatSseEvent("log", DumpJson(event)));
  }
  log_sent_upto_ = appended;
  log_seen_dropped_ = dropped;
}

void ConsoleHub::ResendState(
    const std::vector<std::pair<EventStreams::StreamId, std::string>>& streams) {
  if (streams.empty()) return;
  json snapshot = SnapshotJson(window_, Facts(), NowUnixMs());
  for (const auto& [id, csrf] : streams) {
    // One snapshot is built, and only its csrf is replaced for each stream.
    snapshot["csrf"] = csrf;
    streams_.Start(id, FormatSseEvent("state", DumpJson(snapshot)));
  }
}

// ---- Model ----

ConsoleFacts ConsoleHub::Facts() const {
  ConsoleFacts facts;
  facts.online = Server().online;
  facts.exit_pending = Server().exit_pending;
  if (actions_.log_font) facts.log_font = actions_.log_font();
  return facts;
}

int64_t ConsoleHub::NowUnixMs() const {
  // WallTime is multiplied by 1000, so the milliseconds are always a multiple of 1000.
  return static_cast<int64_t>(loop_.clock().WallTime()) * 1000;
}

json ConsoleHub::Snapshot(const std::string& csrf) const {
  json snapshot = SnapshotJson(window_, Facts(), NowUnixMs());
  snapshot["csrf"] = csrf;
  return snapshot;
}

std::string ConsoleHub::StateEvent(const std::string& csrf) const {
  return FormatSseEvent("state", DumpJson(Snapshot(csrf)));
}

}  // namespace tovrik
