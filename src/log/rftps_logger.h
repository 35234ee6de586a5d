// RFTPSLogger: the log. Every line any component reports through
// LogMessage (log_message.h) arrives here once the application has called
// InstallLogger. The log decides by the line's type and the operator's
// switches whether it goes to the screen log, to the log file, to both or
// nowhere, stamps it "[%d] %s - %s" (category number, local time, text) and
// writes it. It owns the log file's date-rotated name, the once-a-second
// housekeeping (LogTick) and the IP log, a file listing the host's own
// addresses for an outside publisher.
//
// The log file is opened, appended to and closed for every line, so it can be
// moved, read or deleted between lines; a line that cannot be written is
// reported on the screen with kLogCannotWriteLogFile, straight into the
// screen log and never back through LogMessage.
//
// Ownership: the application owns the one logger for the life of the
// process and uninstalls it (InstallLogger(nullptr)) before destroying it.
// The logger owns its screen log. Main thread only: no other thread logs.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/ini_file.h"
#include "log/log_features.h"
#include "log/log_settings.h"
#include "log/screen_log.h"

namespace tovrik {

class RFTPSLogger {
 public:
  // A text longer than this is cut, so a finished line stays within
  // kMaxLineLength ("[n] " + time stamp + " - " + text).
  static constexpr size_t kMaxTextLength = 584;
  static constexpr size_t kMaxLineLength = 611;
  static constexpr size_t kMaxIpLogAddresses = 150;

  // Sees every command (type 4) and reply (type 5) line before the switches
  // do: the user information window's traffic view.
  using TrafficObserver = std::function<void(int type, const std::string& text)>;
  // The host's own IPv4 addresses, dotted.
  using AddressSource = std::function<std::vector<std::string>()>;

  struct Options {
    bool echo_screen_to_stdout = true;
  };

  RFTPSLogger() : RFTPSLogger(Options{}) {}
  explicit RFTPSLogger(Options options);
  RFTPSLogger(const RFTPSLogger&) = delete;
  RFTPSLogger& operator=(const RFTPSLogger&) = delete;

  // The entry point's work: one line of `type`. Never fails towards the
  // caller.
  void LogMessage(int type, const std::string& text);

  // Resets everything to the configured state: reads the keys, turns screen
  // logging on and file logging to its configured state, recomputes the file
  // name, restarts the IP log countdown and switches the dependent features.
  // Returns those features' states.
  LogFeatures LoadLogSettings(IniFile& ini);

  // The setup dialog's confirmation: stores `edited` (texts trimmed), sets
  // file logging to the configured state, recomputes the file name and tells
  // the account store. The running log takes the settings even when the file
  // could not be written; the result says whether it was.
  bool SaveLogSettings(IniFile& ini, const LogSettings& edited);

  // SaveLogSettings without the write, for a caller that has written the
  // keys itself (in the form the operator typed): the running log takes
  // `edited` (texts trimmed) and tells the account store.
  void ApplyLogSettings(const LogSettings& edited);

  // On succeeds only when a log file name is set. Returns whether file
  // logging is now on. Neither switch is stored.
  bool SetFileLogging(bool on);
  void SetScreenLogging(bool on) { screen_logging_ = on; }

  // The console's File Logging command: toggles file logging and says so on
  // the screen (kLogLoggingToFile with the log file name, or
  // kLogLoggingToScreenOnly). Does nothing without a log file name. Returns
  // whether file logging is now on.
  bool FileLoggingCommand();
  // The console's Screen Logging command. Returns the new state.
  bool ScreenLoggingCommand();

  // Once a second: renames the file when its period is over or the clock was
  // set back, and writes the IP log when it is due.
  void LogTick();

  // Queries for the console and the start-up messages.
  const LogSettings& settings() const { return settings_; }
  const std::string& log_file_name() const { return settings_.log_file_name; }
  bool logging_on() const { return settings_.logging_on; }
  bool file_logging() const { return file_logging_; }
  bool screen_logging() const { return screen_logging_; }
  bool rotating() const { return settings_.rotation != LogRotation::kNone; }
  // The file written now (Windows form) and where that is on the host.
  const std::string& effective_log_path() const { return effective_path_; }
  const std::string& effective_host_path() const { return effective_host_path_; }
  time_t next_rotation_time() const { return next_rotation_; }
  int ip_log_countdown() const { return ip_log_countdown_; }
  ScreenLog& screen() { return screen_; }
  const ScreenLog& screen() const { return screen_; }

  void SetTrafficObserver(TrafficObserver observer) { traffic_ = std::move(observer); }
  void SetFeatureSwitches(LogFeatureSwitches switches) { switches_ = std::move(switches); }
  // Replaces the host's addresses (default: every up interface, at most 150).
  void SetAddressSource(AddressSource source) { addresses_ = std::move(source); }

 private:
  void ComposeLine(int number, time_t now, const std::string& text);
  void WriteFileLine();
  const std::string& TimeStamp(time_t now);
  void RecomputeEffectivePath(time_t now);
  void ApplyFeatures(const LogFeatures& features) const;
  void TickIpLog();
  void WriteIpLog() const;

  LogSettings settings_ = LogSettings::NothingOn();
  bool file_logging_ = false;
  bool screen_logging_ = true;
  std::string effective_path_;
  std::string effective_host_path_;
  time_t next_rotation_ = 0;
  time_t last_check_ = 0;
  int ip_log_countdown_ = 0;

  ScreenLog screen_;
  TrafficObserver traffic_;
  LogFeatureSwitches switches_;
  AddressSource addresses_;

  std::string line_;  // the line being written, reused to spare allocations
  time_t stamp_time_ = -1;
  std::string stamp_;
};

// Makes `logger` the sink of LogMessage; nullptr restores the fallback.
// `logger` must outlive its installation.
void InstallLogger(RFTPSLogger* logger);

}  // namespace tovrik
