// RTovrikApp: the application object. It owns the main window (the message
// hub and console model), the log and, through the hooks, the components
// created in its start-up order; it runs that order once before the main
// loop, re-reads the settings on request (ReloadAllSettings) and runs the
// exit sequence.
//
// The start-up order, each step a member function (tovrik_app_startup.cc):
//   1 banner, 2 clock check (may stop start-up), 3 configuration file,
//   4 log settings, 5 event hooks*, 6 window placement, 7 conversion*,
//   8 message file list*, 9 socket layer, 10 logging mode, 11 start banner,
//   12 server object*, 13 security / account store*, 14 global switches and
//   directory cache*, 15 tray icon, 16 tool bar, listening state, menu images,
//   then the web console*.
// Steps marked * call the slots of AppHooks (app_hooks.h).
//
// Exiting: SIGTERM and SIGINT run the exit sequence as if the switch u (exit
// without asking) had been given: the window state is saved,
// kLogServerGoingDown ("FTP server going down...") is logged, the components
// are released and the main loop ends with exit code 0.
//
// Ownership: created by RunTovrik on the main thread, lives until the loop
// has ended. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app_hooks.h"
#include "app/command_line.h"
#include "app/config_location.h"
#include "console/rftps_window.h"
#include "log/rftps_logger.h"
#include "platform/event_loop.h"

namespace tovrik {

class RTovrikApp {
 public:
  // Linux counts as the "NT 4 or later" family: a tray icon, no auto-start.
  static constexpr int kOsFamily = 3;
  static constexpr int64_t kLogTickMs = 1000;
  // Step 1's banner and step 11's version text.
  static constexpr char kBanner[] = "Tovrik FTP Server 2.5.13";
  static constexpr char kVersionText[] = "Version 2.5n (32-bit)";

  // Creates the main window and the log (lines go to the screen log only
  // until step 4 has read the log settings).
  RTovrikApp(CommandLine command_line, platform::EventLoop& loop);
  ~RTovrikApp();
  RTovrikApp(const RTovrikApp&) = delete;
  RTovrikApp& operator=(const RTovrikApp&) = delete;

  // Replaces the hooks; call before Startup.
  void SetHooks(AppHooks hooks) { hooks_ = std::move(hooks); }

  // Runs the start-up order. False when the clock check stopped it; the
  // window stays and the loop may still run (and exit on a signal).
  bool Startup(const ConfigSearch& search);

  // Re-reads what can change at run time: account store, server, log, event
  // hooks, message file list, directory cache. Message 1039 runs it.
  void ReloadAllSettings();

  // The exit sequence without the confirmation dialog: SaveWindowState,
  // kLogServerGoingDown, release everything, quit the loop with `exit_code`.
  // Runs once.
  void Exit(int exit_code = 0);
  // SaveWindowState: writes the window keys when the configuration file
  // exists, then logs kLogServerGoingDown.
  void SaveWindowState();

  // The server settings page's Security switch: off destroys the account
  // store and logs kLogSecurityOff, on creates the store. Sessions see the
  // change at once.
  void SetSecurity(bool on);
  // Reloads the account store's lists (when there is a store).
  void ReloadAccountStore();
  // The server settings page's AutoStart switch.
  void ChangeAutoStart(bool on) { SetAutoStart(on); }

  // --- For the components ---
  platform::EventLoop& loop() const { return loop_; }
  RFTPSWindow& window() { return *window_; }
  RFTPSLogger* logger() { return logger_.get(); }
  const CommandLine& command_line() const { return command_line_; }
  const std::string& config_path() const { return config_path_; }
  const std::string& help_path() const { return help_path_; }
  bool started() const { return started_; }
  bool exiting() const { return exiting_; }
  bool start_hidden() const { return start_hidden_; }
  bool start_iconic() const { return start_iconic_; }
  bool auto_start_active() const { return auto_start_active_; }
  bool security_off() const { return security_off_; }

 private:
  using Step = bool (RTovrikApp::*)();
  struct StartupStep {
    const char* name;
    Step run;
  };
  static const StartupStep kStartupOrder[];

  void WireConsole();
  void WireServerLinks();
  void WireLog();
  void ConfigureLogFeatures();
  void SinkLine(int type, const std::string& text);
  void ReplayHeldLines();
  void SendStatus(int32_t field, int32_t value, int32_t value2 = 0);
  IniFile& Config();

  // Start-up steps; only the clock check returns false.
  bool WriteBanner();
  bool CheckClock();
  bool LocateConfiguration();
  bool LoadLogSettings();
  bool CreateEventHooks();
  bool ReadWindowPlacement();
  bool ConvertConfiguration();
  bool LoadMessageFiles();
  bool StartSocketLayer();
  bool LogLoggingMode();
  bool AnnounceStart();
  bool CreateServer();
  bool ArrangeUserSwitch();
  bool SetUpSecurity();
  bool ApplyGlobalSwitches();
  bool CreateTrayIcon();
  bool ApplyViewSettings();
  bool StartConsole();

  void SetAutoStart(bool on);
  void DestroyServer();
  void DestroyAccountStore();
  void ReleaseLog();
  void ReleaseAll();

  CommandLine command_line_;
  platform::EventLoop& loop_;
  ConfigSearch search_;
  AppHooks hooks_;
  std::unique_ptr<RFTPSWindow> window_;
  std::unique_ptr<RFTPSLogger> logger_;
  platform::TimerId log_tick_ = 0;
  // Lines logged before the log settings were read (the configuration file's
  // kLogConfigCreated / kLogConfigUnavailable), held until the log knows
  // where they go.
  bool log_settings_read_ = false;
  std::vector<std::pair<int, std::string>> held_lines_;

  std::string config_path_;
  std::string help_path_;
  bool started_ = false;
  bool exiting_ = false;
  bool start_hidden_ = false;
  bool start_iconic_ = false;
  bool auto_start_active_ = false;
  bool security_off_ = false;
  bool server_created_ = false;
  bool account_store_created_ = false;
};

// Runs the server process: command line, single-instance check, start-up,
// main loop. Returns the exit code (-1 when another instance runs with the
// same configuration file and the switch s was given).
int RunTovrik(int argc, char** argv);

}  // namespace tovrik
