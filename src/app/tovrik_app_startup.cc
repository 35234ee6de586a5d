// The start-up order of RTovrikApp, one member function per step.

#include <climits>
#include <string_view>
#include <utility>

#include "accounts/account_query.h"
#include "app/clock_check.h"
#include "app/drive_settings.h"
#include "app/tovrik_app.h"
#include "config/config_conversion.h"
#include "config/global_keys.h"
#include "log/log_message.h"
#include "log/string_table.h"
#include "log/text_ids.h"
#include "platform/clock.h"
#include "platform/files/path_resolver.h"
#include "server/server_state.h"
#include "socket/rwin_socket.h"

namespace tovrik {

namespace {

// Step 14's keys, in the order they are applied.
constexpr std::string_view kSwitchKeys[] = {
    "CheckAnonPass",        "EncryptPasswords",     "LowerCaseFileDir", "SpeedLimit",
    "DeletePartialUploads", "BlockFTPBounceAttack", "BlockAntiTimeOut",
};
// Step 14 reads these after the switches; their values reach the directory cache hook together as
// one limits value.
constexpr std::string_view kDirCacheKeys[] = {"DirCacheEnable", "DirCacheSize", "DirCacheTime"};
// Read with the switches; used where they act (new passwords, transfer ends).
constexpr std::string_view kOperatorKeys[] = {"PasswordHash", "TransferLog", "DirCacheWatch"};

// An empty hook is skipped, so a component without a slot is neither created nor called; arguments
// are forwarded as given.
template <typename Hook, typename... Args>
void RunHook(const Hook& hook, Args&&... args) {
  if (hook) hook(std::forward<Args>(args)...);
}

}  // namespace

// Startup walks this table top to bottom, so a step's place decides what it can rely on. Steps
// after step 3 read the located file through Config(). Steps after step 4 log with the log
// settings in force.
const RTovrikApp::StartupStep RTovrikApp::kStartupOrder[] = {
    {"banner", &RTovrikApp::WriteBanner},
    {"clock check", &RTovrikApp::CheckClock},
    {"configuration file", &RTovrikApp::LocateConfiguration},
    {"log settings", &RTovrikApp::LoadLogSettings},
    {"event hooks", &RTovrikApp::CreateEventHooks},
    {"window placement", &RTovrikApp::ReadWindowPlacement},
    {"conversion", &RTovrikApp::ConvertConfiguration},
    {"message files", &RTovrikApp::LoadMessageFiles},
    {"socket layer", &RTovrikApp::StartSocketLayer},
    {"logging mode", &RTovrikApp::LogLoggingMode},
    {"start banner", &RTovrikApp::AnnounceStart},
    {"server object", &RTovrikApp::CreateServer},
    {"user switch", &RTovrikApp::ArrangeUserSwitch},
    {"security", &RTovrikApp::SetUpSecurity},
    {"global switches", &RTovrikApp::ApplyGlobalSwitches},
    {"tray icon", &RTovrikApp::CreateTrayIcon},
    {"view settings", &RTovrikApp::ApplyViewSettings},
    {"console", &RTovrikApp::StartConsole},
};

bool RTovrikApp::Startup(const ConfigSearch& search) {
  // The search is kept because step 3 resolves it, after the banner and the clock check have run.
  search_ = search;
  // The feature switches are in place before step 4 loads the log settings.
  ConfigureLogFeatures();
  // The logger is ticked once per kLogTickMs; the check on logger_ covers ticks after ReleaseLog
  // has reset it.
  log_tick_ = loop_.SetTimer(kLogTickMs, [this] {
    if (logger_) logger_->LogTick();
  });
  for (const StartupStep& step : kStartupOrder) {
    // The first step to return false ends start-up: later steps do not run and started_ stays
    // false.
    if (!(this->*step.run)()) return false;
  }
  started_ = true;
  return true;
}

void RTovrikApp::ConfigureLogFeatures() {
  LogFeatureSwitches switches = hooks_.log_features;
  // Slots the hooks leave empty get defaults: socket tracing goes to SwitchSocketTrace, and name
  // lookup sets the server's ip_names_logged.
  if (!switches.socket_trace) switches.socket_trace = SwitchSocketTrace;
  if (!switches.host_name_lookup) {
    switches.host_name_lookup = [](bool on) { Server().ip_names_logged = on; };
  }
  logger_->SetFeatureSwitches(std::move(switches));
}

bool RTovrikApp::WriteBanner() {
  // LOG_PLAIN, so the banner is shown at once instead of waiting for the log settings.
  LogMessage(LOG_PLAIN, kBanner);
  return true;
}

bool RTovrikApp::CheckClock() {
  const time_t now = platform::ProcessClock().WallTime();
  if (!IsClockUsable(now)) {
    // Also LOG_PLAIN, so the warning is shown even though step 4 never runs.
    LogMessage(LOG_PLAIN, LoadString(kLogCheckClock));
    return false;
  }
  // The uptime variables (%ServerDays ...) count from here.
  Server().counters.start_time = static_cast<int64_t>(now);
  return true;
}

bool RTovrikApp::LocateConfiguration() {
  ConfigLocation location = LocateConfigFile(search_);
  config_path_ = location.config_path;
  help_path_ = location.help_path;
  // The account queries, the drive map and the window's reload poll all take the path now, so each
  // works on the same file.
  SetAccountQueryConfigPath(config_path_);
  LoadDriveMap(Config());
  window_->StartReloadPoll(config_path_);
  return true;
}

bool RTovrikApp::LoadLogSettings() {
  logger_->LoadLogSettings(Config());
  // Lines held since step 3 are sent only now, after the settings decide where they go.
  ReplayHeldLines();
  return true;
}

bool RTovrikApp::CreateEventHooks() {
  RunHook(hooks_.startup.create_event_hooks);
  return true;
}

bool RTovrikApp::ReadWindowPlacement() {
  GlobalSettings& settings = ProcessGlobalSettings();
  IniFile& ini = Config();
  ReadGlobalKey(ini, "Window", &settings);
  // A command-line switch wins over its key, which is then not read.
  if (!command_line_.start_iconic) ReadGlobalKey(ini, "StartIconic", &settings);
  ReadGlobalKey(ini, "StartMaximized", &settings);
  if (!command_line_.start_hidden) ReadGlobalKey(ini, "Invisible", &settings);
  // With StartIconic=TRUE in the file and no switch, start_iconic_ is true; with the switch the
  // key is never read.
  start_iconic_ = command_line_.start_iconic || settings.start_iconic;
  start_hidden_ = command_line_.start_hidden || settings.invisible;

  MainWindowState& state = window_->mutable_state();
  state.rect = settings.window;
  // Hidden wins over minimized, which wins over maximized: -h together with StartMaximized=TRUE
  // gives kHidden.
  if (start_hidden_) {
    state.show = ShowState::kHidden;
  } else if (start_iconic_) {
    state.show = ShowState::kMinimized;
  } else {
    state.show = settings.start_maximized ? ShowState::kMaximized : ShowState::kNormal;
  }
  return true;
}

bool RTovrikApp::ConvertConfiguration() {
  // A failed conversion leaves the file as it was; the server runs on it
  // and the next start tries again.
  ConvertConfigFile(config_path_, LoadString(kLogConvertingConfig),
                    [](const std::string& line) { LogMessage(LOG_SYSTEM, line); });
  // The hook runs after the file's conversion has finished or failed.
  RunHook(hooks_.startup.convert_config);
  return true;
}

bool RTovrikApp::LoadMessageFiles() {
  RunHook(hooks_.startup.load_message_files);
  return true;
}

bool RTovrikApp::StartSocketLayer() {
  // The limit is read after the layer has started. For the status field it is capped, so a limit
  // above 2147483647 is sent as 2147483647.
  RWinSocket::SockLibStartup();
  uint32_t limit = RWinSocket::MaxSockets();
  LogMessage(LOG_SYSTEM,
             FormatString(kLogSocketLayer, RWinSocket::StackDescription().c_str(), limit));
  SendStatus(StatusUpdate::kSocketLimit,
             static_cast<int32_t>(limit > INT32_MAX ? INT32_MAX : limit));
  return true;
}

bool RTovrikApp::LogLoggingMode() {
  const std::string& name = logger_->log_file_name();
  // Logging with a file name names the file. Logging without a name warns. Logging off reports
  // screen-only logging.
  if (logger_->logging_on() && !name.empty()) {
    LogMessage(LOG_SYSTEM, FormatString(kLogLoggingToFile, name));
  } else if (logger_->logging_on()) {
    LogMessage(LOG_SYSTEM, LoadString(kLogNoLogFileName));
  } else {
    LogMessage(LOG_SYSTEM, LoadString(kLogLoggingToScreenOnly));
  }
  return true;
}

bool RTovrikApp::AnnounceStart() {
  LogMessage(LOG_SYSTEM, std::string(LoadString(kLogStartingServer)) + "  (" + kVersionText + ")");
  return true;
}

bool RTovrikApp::CreateServer() {
  // Security is read here, one step early, so that the server object knows
  // at construction whether it runs without access restrictions; step 13
  // acts on the same value.
  ReadGlobalKey(Config(), "Security", &ProcessGlobalSettings());
  security_off_ = ProcessGlobalSettings().security_off();
  Server().security_off = security_off_;
  // server_created_ and the window's server flag are set only when the hook exists, so
  // DestroyServer runs the destroy hook only for a server that was made.
  if (hooks_.startup.create_server) {
    hooks_.startup.create_server();
    server_created_ = true;
    window_->SetServerPresent(true);
  }
  return true;
}

bool RTovrikApp::SetUpSecurity() {
  // With security off no account store is created, so the account-query handler answers every
  // question no.
  if (security_off_) {
    window_->SetSecurityOff(true);
    LogMessage(LOG_SECURITY, LoadString(kLogSecurityOff));
    return true;
  }
  if (hooks_.startup.create_account_store) {
    hooks_.startup.create_account_store();
    account_store_created_ = true;
  }
  return true;
}

bool RTovrikApp::ApplyGlobalSwitches() {
  GlobalSettings& settings = ProcessGlobalSettings();
  IniFile& ini = Config();
  // The switches and operator keys are read before the apply_global_switches hook runs, so it sees
  // both sets. FollowSymbolicLinks and the cache keys are read after it.
  for (std::string_view key : kSwitchKeys) ReadGlobalKey(ini, key, &settings);
  for (std::string_view key : kOperatorKeys) ReadGlobalKey(ini, key, &settings);
  // The speed limit goes to the socket layer and the anti-timeout block to the server state.
  RWinSocket::SetSpeedLimit(settings.speed_limit);
  Server().block_anti_timeout = settings.block_anti_time_out;
  RunHook(hooks_.startup.apply_global_switches, settings);
  ReadGlobalKey(ini, "FollowSymbolicLinks", &settings);
  platform::SetSymbolicLinksFollowed(settings.follow_symbolic_links);

  for (std::string_view key : kDirCacheKeys) ReadGlobalKey(ini, key, &settings);
  RunHook(hooks_.startup.configure_dir_cache, settings.dir_cache_limits());

  ReadGlobalKey(ini, "AutoStart", &settings);
  // Turning auto-start off is left to the settings dialog.
  if (settings.auto_start) SetAutoStart(true);
  return true;
}

void RTovrikApp::SetAutoStart(bool on) {
  // Registration for start with the system exists only on family 1; this
  // platform is family 3 and leaves starting to the service manager
  // (packaging/), so nothing changes here.
  if (kOsFamily != 1) return;
  // With kOsFamily fixed at 3 the early return always runs, so auto_start_active_ stays false.
  auto_start_active_ = on;
}

bool RTovrikApp::CreateTrayIcon() {
  // With kOsFamily at 3 the icon is created whenever the start is not hidden. It is passed true
  // when the window starts iconic or auto-start is active.
  if (start_hidden_ || (kOsFamily != 1 && kOsFamily != 3)) return true;
  window_->CreateTrayIcon(start_iconic_ || auto_start_active_);
  return true;
}

bool RTovrikApp::ApplyViewSettings() {
  GlobalSettings& settings = ProcessGlobalSettings();
  IniFile& ini = Config();
  ReadGlobalKey(ini, "ShowToolBar", &settings);
  window_->mutable_state().tool_bar = settings.show_tool_bar;
  // A missing server_listening hook counts as not listening, so the status is sent as 0.
  bool listening = hooks_.startup.server_listening && hooks_.startup.server_listening();
  SendStatus(StatusUpdate::kListening, listening ? 1 : 0);
  ReadGlobalKey(ini, "ShowBmpMenus", &settings);
  window_->mutable_state().menu_images = settings.show_bmp_menus;
  return true;
}

bool RTovrikApp::StartConsole() {
  // Starting hidden (-h, Invisible) means no console of any kind.
  if (!start_hidden_) RunHook(hooks_.startup.start_console);
  return true;
}

}  // namespace tovrik
