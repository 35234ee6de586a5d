// The places where components created after the console and the log take
// part in the application's start-up order, in ReloadAllSettings and in the
// exit sequence. Each slot is optional: an empty slot is skipped, so the
// application runs (as a console with a log and nothing else) before the
// later components exist. component_hooks.cc fills the slots.
//
// A component that needs the main window's messages registers its handlers
// with RFTPSWindow::SetHandler from its create slot and removes them from
// its destroy slot.
//
// Plain data; main thread only (every slot runs on the main thread).
#pragma once

#include <functional>

#include "config/global_settings.h"
#include "log/log_features.h"

namespace tovrik {

struct StartupHooks {
  std::function<void()> create_event_hooks;  // step 5: the event hook manager loads its plugins
  std::function<void()> convert_config;      // step 7: upgrade of an older configuration file
  std::function<void()> load_message_files;  // step 8: the sign-on/sign-off file list
  // Step 12: the FTP server object. Runs after the socket layer has started;
  // RTovrikApp::security_off() is already known.
  std::function<void()> create_server;
  // After step 12: runs its argument once the server's listeners are bound,
  // before the first session (the switch away from root).
  std::function<void(std::function<void()>)> when_listening;
  // Step 13, only when `Security` is on: the account store with its
  // client-check plugins.
  std::function<void()> create_account_store;
  // Step 14, after CheckAnonPass ... BlockAntiTimeOut have been read into
  // ProcessGlobalSettings() and the speed limit handed to the socket layer.
  std::function<void(const GlobalSettings&)> apply_global_switches;
  // Step 14: the directory cache (1 entry of 5 s when DirCacheEnable is off).
  std::function<void(DirCacheLimits)> configure_dir_cache;
  // Step 16: whether the server listens (status field 7). Unset: not listening.
  std::function<bool()> server_listening;
  // After the last step: the web console (not when starting hidden).
  std::function<void()> start_console;
};

// ReloadAllSettings runs these in the order listed, with the log's own
// reload between `server` and `event_hooks`.
struct ReloadHooks {
  std::function<void()> account_store;
  std::function<void()> server;
  std::function<void()> event_hooks;  // unload and load the plugins again
  std::function<void()> message_files;
  std::function<void()> dir_cache;  // empty the cache
};

// The exit sequence releases in the order listed; the log, the tray icon and
// the socket layer are the application's own and are released between them
// (account store, log, event hooks, tray, session buffers, directory cache,
// socket layer, user information window). The web console stops first; then
// the server object goes, so that its sessions end while everything they use
// still exists.
// `destroy_server` and `destroy_account_store` run only after their create
// slot ran; the others run in every exit (also after start-up stopped at the
// clock check) and must do nothing when there is nothing to release.
struct ShutdownHooks {
  // Before everything else: the web console's streams get their "exit"
  // event and its threads end while the model they show still exists.
  std::function<void()> stop_console;
  std::function<void()> destroy_server;         // also message 1026
  std::function<void()> destroy_account_store;  // also message 1029
  std::function<void()> destroy_event_hooks;
  std::function<void()> release_session_buffers;
  std::function<void()> destroy_dir_cache;
  std::function<void()> close_user_info;
};

struct AppHooks {
  StartupHooks startup;
  ReloadHooks reload;
  ShutdownHooks shutdown;
  // What the log settings switch in other components. The application fills
  // the socket trace and the host-name look-up itself when these are unset.
  LogFeatureSwitches log_features;
};

}  // namespace tovrik
