// RTovrikApp's reload and exit sequence.

#include "app/tovrik_app.h"
#include "config/ini_file.h"
#include "log/log_message.h"
#include "log/string_table.h"
#include "log/text_ids.h"
#include "socket/rwin_socket.h"

namespace tovrik {

namespace {

void RunHook(const std::function<void()>& hook) {
  if (hook) hook();
}

}  // namespace

void RTovrikApp::ReloadAllSettings() {
  if (exiting_) return;
  RunHook(hooks_.reload.account_store);
  RunHook(hooks_.reload.server);
  if (logger_) logger_->LoadLogSettings(Config());
  RunHook(hooks_.reload.event_hooks);
  RunHook(hooks_.reload.message_files);
  RunHook(hooks_.reload.dir_cache);
}

void RTovrikApp::Exit(int exit_code) {
  if (exiting_) return;
  exiting_ = true;
  SaveWindowState();
  ReleaseAll();
  loop_.Quit(exit_code);
}

void RTovrikApp::SaveWindowState() {
  // An empty path (no file could be found or created) saves nothing.
  // Only what changed is written, so a file edited by hand stays as it is.
  if (ConfigFileExists(config_path_)) {
    std::vector<IniEdit> edits = ChangedWindowStateEdits(window_->state(), *Config().Snapshot());
    if (!edits.empty()) Config().Apply(edits);
  }
  LogMessage(LOG_SYSTEM, LoadString(kLogServerGoingDown));
}

void RTovrikApp::ReleaseLog() {
  if (!logger_) return;
  ReplayHeldLines();
  SetLogSink(nullptr);
  window_->SetHandler(ConsoleMessage::kLogLine, nullptr);
  window_->SetLogger(nullptr);
  logger_.reset();
}

void RTovrikApp::ReleaseAll() {
  RunHook(hooks_.shutdown.stop_console);
  if (log_tick_ != 0) loop_.KillTimer(log_tick_);
  log_tick_ = 0;
  window_->StartReloadPoll("");
  DestroyServer();
  DestroyAccountStore();
  ReleaseLog();
  RunHook(hooks_.shutdown.destroy_event_hooks);
  window_->DestroyTrayIcon();
  RunHook(hooks_.shutdown.release_session_buffers);
  RunHook(hooks_.shutdown.destroy_dir_cache);
  if (RWinSocket::Initialised()) RWinSocket::SockLibCleanup();
  RunHook(hooks_.shutdown.close_user_info);
}

}  // namespace tovrik
