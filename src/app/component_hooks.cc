#include "app/component_hooks.h"

#include <memory>

#include "accounts/account_query.h"
#include "accounts/rftps_security.h"
#include "app/tovrik_app.h"
#include "config/global_keys.h"
#include "config/ini_file.h"
#include "console/rftps_window.h"
#include "console/setup/setup_pages.h"
#include "console/web_console.h"
#include "extensions/client_check_plugins.h"
#include "extensions/rftp_event_handler.h"
#include "listing/dir_cache.h"
#include "log/rftps_logger.h"
#include "paths/path_rule_walk.h"
#include "server/rftps_manager.h"
#include "server/server_state.h"
#include "server/session_queries.h"
#include "session/messages/sign_on_off_table.h"
#include "session/session_factory.h"
#include "socket/rwin_socket.h"

namespace tovrik {

namespace {

// Each component keeps its object in state shared by its slots, so that the
// hooks own it and the release slot frees it.
template <typename T>
using Holder = std::shared_ptr<std::unique_ptr<T>>;

void WireEventHooks(RTovrikApp& app, AppHooks& hooks) {
  auto handler = std::make_shared<std::unique_ptr<RFTPEventHandler>>();
  hooks.startup.create_event_hooks = [&app, handler] {
    *handler = std::make_unique<RFTPEventHandler>(app.config_path(), app.window().handle());
  };
  hooks.reload.event_hooks = [handler] {
    if (*handler) (*handler)->Reload();
  };
  hooks.shutdown.destroy_event_hooks = [handler] { handler->reset(); };
}

void RegisterServerHandlers(RFTPSWindow& window, RFTPSManager* server) {
  using M = ConsoleMessage;
  auto route = [&window](M msg, auto fn) {
    window.SetHandler(msg, [fn](platform::WParam w, platform::LParam l) -> platform::LResult {
      if (RFTPSManager* s = RFTPSManager::Instance()) fn(*s, w, l);
      return 0;
    });
  };
  (void)server;
  route(M::kSessionSocket, [](RFTPSManager& s, platform::WParam w, platform::LParam l) {
    s.OnSessionNotify(static_cast<uint32_t>(w), static_cast<uint32_t>(l));
  });
  route(M::kListenerSocket, [](RFTPSManager& s, platform::WParam w, platform::LParam l) {
    s.OnListenerEvent(static_cast<uint32_t>(w), static_cast<uint32_t>(l));
  });
  route(M::kDestroySession, [](RFTPSManager& s, platform::WParam w, platform::LParam) {
    s.OnDestroySession(static_cast<uint32_t>(w));
  });
  route(M::kHookResume, [](RFTPSManager& s, platform::WParam w, platform::LParam) {
    s.OnHookResume(static_cast<uint32_t>(w));
  });
  window.SetHandler(M::kUserInfoQuery, [](platform::WParam w, platform::LParam l) {
    return static_cast<platform::LResult>(
        QuerySessions(static_cast<int>(w), reinterpret_cast<void*>(l)));
  });
}

void WireServer(RTovrikApp& app, AppHooks& hooks) {
  Holder<RFTPSManager> server = std::make_shared<std::unique_ptr<RFTPSManager>>();
  hooks.startup.create_server = [&app, server] {
    SetAccountQueryConfigPath(app.config_path());
    platform::WindowHandle window = app.window().handle();
    *server = std::make_unique<RFTPSManager>(window, app.config_path(), app.security_off(),
                                             [window](std::unique_ptr<RWinSocket> control) {
                                               return MakeSession(std::move(control), window);
                                             });
    RegisterServerHandlers(app.window(), server->get());
  };
  hooks.startup.server_listening = [server] { return *server && (*server)->IsListening(); };
  hooks.startup.when_listening = [server](std::function<void()> step) {
    if (*server) (*server)->RunWhenListening(std::move(step));
  };
  hooks.reload.server = [server] {
    if (*server) (*server)->ApplyServerSettings();
  };
  hooks.shutdown.destroy_server = [&app, server] {
    server->reset();
    for (ConsoleMessage m : {ConsoleMessage::kSessionSocket, ConsoleMessage::kListenerSocket,
                             ConsoleMessage::kDestroySession, ConsoleMessage::kHookResume,
                             ConsoleMessage::kUserInfoQuery})
      app.window().SetHandler(m, nullptr);
  };
}

void WireAccountStore(RTovrikApp& app, AppHooks& hooks) {
  struct Store {
    std::unique_ptr<RFTPSSecurity> security;
    ClientCheckPlugins* plugins = nullptr;
    bool client_check_messages = false;
  };
  auto store = std::make_shared<Store>();
  hooks.startup.create_account_store = [&app, store] {
    auto plugins = std::make_unique<ClientCheckPlugins>(app.config_path());
    store->plugins = plugins.get();
    store->plugins->SetEventLogging(store->client_check_messages);
    store->security = std::make_unique<RFTPSSecurity>(app.config_path(), std::move(plugins));
    store->security->SetPathRuleAnswerer(AnswerAccountPathRule);
    store->security->SetMessageFileChooser(ChooseMessageFile);
  };
  hooks.reload.account_store = [store] {
    if (store->security) store->security->RequestListReload();
  };
  hooks.log_features.account_lists_changed = [store] {
    if (store->security) store->security->RequestListReload();
  };
  hooks.log_features.client_check_messages = [store](bool on) {
    store->client_check_messages = on;
    if (store->security && store->plugins) store->plugins->SetEventLogging(on);
  };
  hooks.shutdown.destroy_account_store = [store] {
    store->security.reset();
    store->plugins = nullptr;
  };
}

// What a save of the server settings page changes in the running process.
ServerPageEffects ServerSettingsEffects(RTovrikApp& app) {
  ServerPageEffects effects;
  effects.update_server = [](const std::vector<RIPHomeStr>& homes, bool homes_only, uint16_t port) {
    if (RFTPSManager* server = RFTPSManager::Instance())
      server->UpdateServerSettings(homes, homes_only, port);
  };
  effects.reread_server = [] {
    if (RFTPSManager* server = RFTPSManager::Instance()) server->ApplyServerSettings();
  };
  effects.apply_switches = [](const GlobalSettings& edited) {
    GlobalSettings& settings = ProcessGlobalSettings();
    settings.speed_limit = edited.speed_limit;
    settings.check_anon_pass = edited.check_anon_pass;
    settings.delete_partial_uploads = edited.delete_partial_uploads;
    settings.block_ftp_bounce_attack = edited.block_ftp_bounce_attack;
    settings.encrypt_passwords = edited.encrypt_passwords;
    settings.block_anti_time_out = edited.block_anti_time_out;
    settings.lower_case_file_dir = edited.lower_case_file_dir;
    RWinSocket::SetSpeedLimit(settings.speed_limit);
    Server().block_anti_timeout = settings.block_anti_time_out;
  };
  effects.set_security = [&app](bool on) { app.SetSecurity(on); };
  effects.set_auto_start = [&app](bool on) { app.ChangeAutoStart(on); };
  effects.configure_dir_cache = [](DirCacheLimits limits) {
    DirCacheConfigure(limits.entries, limits.max_age_seconds);
  };
  effects.reload_accounts = [&app] { app.ReloadAccountStore(); };
  return effects;
}

ConsoleHub::Actions ConsoleActions(RTovrikApp& app, std::function<void()> reload_accounts) {
  ConsoleHub::Actions actions;
  actions.config_path = app.config_path();
  actions.reload_accounts = std::move(reload_accounts);
  actions.exit_flags = [&app] {
    return ExitAskingFlags{app.command_line().exit_without_asking, app.start_hidden(),
                           app.auto_start_active()};
  };
  actions.exit = [&app] { app.Exit(); };
  actions.log_font = [&app] {
    return ParseLogFont(IniFile::ForPath(app.config_path()).ReadString(kGlobalSection, "LogFont"));
  };
  SetupEffects effects{ServerSettingsEffects(app), {}, {}, {}, {}};
  effects.ip_access.reload_accounts = [&app] { app.ReloadAccountStore(); };
  effects.logging.apply_log_settings = [&app](const LogSettings& settings) {
    if (app.logger() != nullptr) app.logger()->ApplyLogSettings(settings);
  };
  effects.messages.reload_messages = [&app] {
    LoadSignOnOffTable(IniFile::ForPath(app.config_path()));
  };
  effects.accounts.accounts_changed = [&app] {
    app.ReloadAccountStore();
    DirCacheFlush();
  };
  effects.accounts.password_settings = [&app] {
    const GlobalSettings& settings = ProcessGlobalSettings();
    AccountPasswordSettings passwords{settings.encrypt_passwords, settings.yescrypt_passwords(),
                                      settings.passphrase_key};
    // PassphraseKey is read by the account store at every reload; the
    // file's is the one in force.
    GlobalSettings file;
    if (ReadGlobalKey(IniFile::ForPath(app.config_path()), "PassphraseKey", &file))
      passwords.passphrase_key = file.passphrase_key;
    return passwords;
  };
  auto setup = std::make_shared<SetupPages>(app.config_path(), std::move(effects));
  actions.setup = [setup](const ConsoleRequest& request) { return setup->Handle(request); };
  return actions;
}

void WireConsole(RTovrikApp& app, AppHooks& hooks) {
  Holder<WebConsole> console = std::make_shared<std::unique_ptr<WebConsole>>();
  // The kill command's block and disable make the account store read its
  // lists again.
  std::function<void()> reload_accounts = hooks.log_features.account_lists_changed;
  hooks.startup.start_console = [&app, console, reload_accounts] {
    GlobalSettings& settings = ProcessGlobalSettings();
    IniFile& ini = IniFile::ForPath(app.config_path());
    for (std::string_view key :
         {"Console", "ConsoleAddress", "ConsolePort", "ConsolePassword", "MetricsToken"})
      ReadGlobalKey(ini, key, &settings);
    if (!settings.console) return;
    *console = std::make_unique<WebConsole>(app.window(), ConsoleActions(app, reload_accounts));
    ConsoleServerOptions options;
    options.metrics.token = settings.metrics_token;
    if (!(*console)->Start(WebConsoleSettingsFrom(settings), options)) console->reset();
  };
  hooks.shutdown.stop_console = [console] { console->reset(); };
}

}  // namespace

AppHooks MakeComponentHooks(RTovrikApp& app) {
  AppHooks hooks;
  WireEventHooks(app, hooks);
  WireServer(app, hooks);
  WireAccountStore(app, hooks);
  WireConsole(app, hooks);
  hooks.startup.load_message_files = [&app] {
    LoadSignOnOffTable(IniFile::ForPath(app.config_path()));
  };
  hooks.reload.message_files = [&app] { LoadSignOnOffTable(IniFile::ForPath(app.config_path())); };
  hooks.startup.configure_dir_cache = [](DirCacheLimits limits) {
    DirCacheConfigure(limits.entries, limits.max_age_seconds);
    ProcessDirCache().SetWatching(ProcessGlobalSettings().dir_cache_watch);
  };
  hooks.reload.dir_cache = [] { DirCacheFlush(); };
  hooks.shutdown.destroy_dir_cache = [] { DirCacheDestroy(); };
  return hooks;
}

}  // namespace tovrik
