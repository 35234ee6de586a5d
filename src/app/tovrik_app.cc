/*
 * Builds the application object, connects it to the window, the log and the shared server state,
 * and runs a whole server process. The constructor wires three paths. Log lines from any component
 * pass through SinkLine to the window, which hands them to the logger. Console messages sent to
 * the window call back into this object. The server state's callbacks reach the window. The
 * destructor clears the server callbacks, since each captures this. RunTovrik claims the
 * configuration file's lock, builds the loop and the object, and installs the signal handlers and
 * hooks before it runs start-up and then the loop.
 */
#include "app/tovrik_app.h"

#include <climits>

#include "accounts/account_query.h"
#include "app/component_hooks.h"
#include "app/operator_commands.h"
#include "app/service_link.h"
#include "app/single_instance.h"
#include "config/global_settings.h"
#include "config/ini_file.h"
#include "log/log_message.h"
#include "log/string_table.h"
#include "log/text_ids.h"
#include "platform/signals.h"
#include "server/server_state.h"

namespace tovrik {

RTovrikApp::RTovrikApp(CommandLine command_line, platform::EventLoop& loop)
    : command_line_(std::move(command_line)),
      loop_(loop),
      window_(std::make_unique<RFTPSWindow>(loop)),
      logger_(std::make_unique<RFTPSLogger>()) {
  WireLog();
  WireConsole();
  WireServerLinks();
}

RTovrikApp::~RTovrikApp() {
  // Everything is released here unless Exit already did it.
  if (!exiting_) ReleaseAll();
  SetLogSink(nullptr);
  // The callbacks stored in the server state capture this, so they are cleared and none can run
  // after destruction.
  ServerState& server = Server();
  server.status_update = nullptr;
  server.set_title = nullptr;
  server.change_notice = nullptr;
  server.request_exit = nullptr;
}

IniFile& RTovrikApp::Config() {
  // The file is looked up by config_path_ on every call rather than held, so it follows the path
  // that step 3 sets.
  return IniFile::ForPath(config_path_);
}

void RTovrikApp::WireLog() {
  window_->SetLogger(logger_.get());
  window_->SetHandler(ConsoleMessage::kLogLine, [this](platform::WParam w, platform::LParam l) {
    // The line's type travels in wParam and the address of its string in lParam.
    logger_->LogMessage(static_cast<int>(w), *reinterpret_cast<const std::string*>(l));
    return platform::LResult{0};
  });
  SetLogSink([this](int type, const std::string& text) { SinkLine(type, text); });
}

void RTovrikApp::SinkLine(int type, const std::string& text) {
  // Until the log settings are read every category is off, and the lines of
  // step 3 (a new or an inaccessible configuration file) would be lost.
  if (!log_settings_read_ && type != LOG_PLAIN) {
    // LOG_PLAIN lines, such as the banner and the clock warning, pass straight through; every
    // other type waits in held_lines_ in arrival order.
    held_lines_.emplace_back(type, text);
    return;
  }
  // Every component logs through the main window, which hands the line on.
  SendLogLine(loop_, window_->handle(), type, text);
}

void RTovrikApp::ReplayHeldLines() {
  // The flag is set first, so lines logged from now on go straight out. The swap empties
  // held_lines_, so a second call sends nothing.
  log_settings_read_ = true;
  std::vector<std::pair<int, std::string>> lines;
  lines.swap(held_lines_);
  for (const auto& [type, text] : lines) SendLogLine(loop_, window_->handle(), type, text);
}

void RTovrikApp::WireConsole() {
  using platform::LParam;
  using platform::LResult;
  using platform::WParam;
  window_->SetHandler(ConsoleMessage::kDestroyServer, [this](WParam, LParam) {
    DestroyServer();
    return LResult{0};
  });
  window_->SetHandler(ConsoleMessage::kAccountQuery, [](WParam, LParam l) {
    auto* query = reinterpret_cast<AccountQuery*>(l);
    // Security is on here (the window answers itself when it is off); with
    // no account store every question is answered no.
    if (!HasAccountStore()) {
      // A Result of 0 is the answer no, and it is also returned as the message result.
      query->Result = 0;
      return LResult{0};
    }
    HandleAccountQuery(*query);
    return LResult{query->Result};
  });
  window_->SetHandler(ConsoleMessage::kConfigLost, [this](WParam, LParam) {
    // DestroyAccountStore does nothing when no store exists, so this message is harmless without
    // one.
    DestroyAccountStore();
    return LResult{0};
  });
  window_->SetHandler(ConsoleMessage::kReloadSettings, [this](WParam, LParam) {
    ReloadAllSettings();
    return LResult{0};
  });
}

void RTovrikApp::WireServerLinks() {
  ServerState& server = Server();
  server.status_update = [this](int field, int64_t value, int64_t value2) {
    auto clamp = [](int64_t v) {
      // Values outside the 32-bit range are pinned to its ends: 5000000000 becomes 2147483647 and
      // -5000000000 becomes -2147483648.
      return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    };
    SendStatus(field, clamp(value), clamp(value2));
  };
  server.set_title = [this](int sessions) { window_->SetSessionCount(sessions); };
  server.change_notice = [this](int code, uint32_t session_number) {
    window_->Deliver(ConsoleMessage::kUserInfoChange, static_cast<platform::WParam>(code),
                     static_cast<platform::LParam>(session_number));
  };
  // Asked from inside the destruction of the last session: exit afterwards.
  server.request_exit = [this] { loop_.PostTask([this] { Exit(); }); };
}

void RTovrikApp::SendStatus(int32_t field, int32_t value, int32_t value2) {
  StatusUpdate update{field, value, value2};
  SendStatusUpdate(loop_, window_->handle(), update);
}

void RTovrikApp::DestroyServer() {
  // The flag is cleared before the hook runs, so a second call (from Exit and again from
  // destruction) does nothing.
  if (!server_created_) return;
  server_created_ = false;
  if (hooks_.shutdown.destroy_server) hooks_.shutdown.destroy_server();
  window_->SetServerPresent(false);
}

void RTovrikApp::SetSecurity(bool on) {
  // The setting goes to the process settings, this object, the server state and the window, so all
  // four agree.
  ProcessGlobalSettings().security = on;
  security_off_ = !on;
  Server().security_off = !on;
  window_->SetSecurityOff(!on);
  if (!on) {
    DestroyAccountStore();
    LogMessage(LOG_SECURITY, LoadString(kLogSecurityOff));
    return;
  }
  // The store is created at most once. The flag is set only when the hook exists, so
  // DestroyAccountStore later runs the matching hook.
  if (!account_store_created_ && hooks_.startup.create_account_store) {
    hooks_.startup.create_account_store();
    account_store_created_ = true;
  }
}

void RTovrikApp::ReloadAccountStore() {
  // Without a store (security off, or no creation hook) nothing is reloaded.
  if (account_store_created_ && hooks_.reload.account_store) hooks_.reload.account_store();
}

void RTovrikApp::DestroyAccountStore() {
  if (!account_store_created_) return;
  account_store_created_ = false;
  if (hooks_.shutdown.destroy_account_store) hooks_.shutdown.destroy_account_store();
}

int RunTovrik(int argc, char** argv) {
  CommandLine command_line = ParseCommandLine(argc, argv);
  // When the command line names an operator command, its exit code is returned and no server
  // starts.
  if (std::optional<int> exit_code = RunOperatorCommand(command_line)) return *exit_code;
  ConfigSearch search = ConfigSearchForProcess(command_line.config_file);
  // Every instance holds the lock of its configuration file, so that one
  // started later with the switch s can tell; it is taken before anything
  // is read or written.
  platform::InstanceLock lock;
  InstanceClaim claim = ClaimInstance(ResolveConfigLocation(search).config_path, &lock);
  // Without the switch s a second instance on the same file still runs.
  if (command_line.single_instance && claim == InstanceClaim::kAnotherRuns) return -1;

  platform::EventLoop loop;
  RTovrikApp app(command_line, loop);
  ServiceLink service(app, platform::ServiceNotifier::FromEnvironment());
  // The handlers capture app and service by reference; both live until loop.Run returns. Exit runs
  // once, so a repeated signal adds nothing.
  platform::WatchTerminationSignals(&loop, [&app, &service] {
    service.OnStopping();
    app.Exit();
  });
  platform::WatchHangupSignal(&loop, [&service] { service.OnHangup(); });
  // Hooks are set after the object exists, because MakeComponentHooks takes it, and before
  // Startup, which calls them.
  app.SetHooks(MakeComponentHooks(app));
  app.Startup(search);
  return loop.Run();
}

}  // namespace tovrik
