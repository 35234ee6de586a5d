/*
 * Routes each reported line by its type. Command and reply lines first reach the traffic observer,
 * plain lines go only to the screen log, and category lines are checked against the screen and
 * file switches before one shared line buffer is composed and written. Loaded or edited settings
 * pass through settings_, which drives file_logging_, the rotated file name and the IP log.
 * LogTick must be called once a second for the rotation checks and the IP log countdown.
 */
#include "log/rftps_logger.h"

#include "log/log_host_path.h"
#include "log/log_message.h"
#include "log/log_time.h"
#include "log/string_table.h"
#include "log/text_ids.h"
#include "platform/clock.h"
#include "platform/net.h"
#include "platform/small_file_write.h"
#include "util/dotted_address.h"

namespace tovrik {

namespace {

std::vector<std::string> HostAddresses() {
  std::vector<std::string> dotted;
  for (uint32_t address : platform::LocalAddresses())
    dotted.push_back(FormatDottedAddress(address));
  return dotted;
}

// At most `limit` bytes of `text`, never ending inside a UTF-8 sequence:
// the translated texts are UTF-8, and a split character would spoil the
// rest of the line for every reader of the file.
std::string_view CutText(const std::string& text, size_t limit) {
  // Example: with limit 4 on "abc" followed by a three-byte character, byte 4 is a continuation
  // byte and byte 3 is the lead byte. The cut moves back to 3, so "abc" is kept.
  if (text.size() <= limit) return text;
  size_t cut = limit;
  for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80;
       ++back)
    --cut;
  return std::string_view(text).substr(0, cut);
}

}  // namespace

RFTPSLogger::RFTPSLogger(Options options)
    : screen_(options.echo_screen_to_stdout), addresses_(HostAddresses) {
  line_.reserve(kMaxLineLength + 1);
}

void RFTPSLogger::LogMessage(int type, const std::string& text) {
  // The observer runs before any switch check, so the traffic view sees lines even with both logs
  // off.
  if ((type == LOG_COMMAND || type == LOG_REPLY) && traffic_) traffic_(type, text);
  if (type == LOG_PLAIN) {
    if (screen_logging_) screen_.Append(text);
    return;
  }
  int index = LogCategoryIndex(type);
  // A type with no category is dropped.
  if (index < 0) return;
  // Decide before formatting: most command and reply lines go nowhere.
  bool to_screen = screen_logging_ && settings_.screen[static_cast<size_t>(index)];
  bool to_file = file_logging_ && settings_.file[static_cast<size_t>(index)];
  if (!to_screen && !to_file) return;

  ComposeLine(kLogCategories[static_cast<size_t>(index)].number,
              platform::ProcessClock().WallTime(), text);
  if (to_screen) screen_.Append(line_);
  if (to_file) WriteFileLine();
}

void RFTPSLogger::ComposeLine(int number, time_t now, const std::string& text) {
  line_.assign(1, '[');
  line_ += std::to_string(number);
  line_ += "] ";
  line_ += TimeStamp(now);
  line_ += " - ";
  line_ += CutText(text, kMaxTextLength);
}

const std::string& RFTPSLogger::TimeStamp(time_t now) {
  // The stamp is reformatted only when the second changes. Non-positive times always go through
  // FormatLogTimeStamp, which gives kUnknownTimeStamp for them.
  if (now != stamp_time_ || now <= 0) {
    stamp_ = FormatLogTimeStamp(now);
    stamp_time_ = now;
  }
  return stamp_;
}

void RFTPSLogger::WriteFileLine() {
  // The newline is added only for the file write and removed again, leaving line_ as composed.
  line_ += '\n';
  bool written = platform::AppendToFile(effective_host_path_, line_);
  line_.pop_back();
  if (!written) screen_.Append(FormatString(kLogCannotWriteLogFile, effective_path_));
}

LogFeatures RFTPSLogger::LoadLogSettings(IniFile& ini) {
  settings_ = ReadLogSettings(ini);
  // Screen logging is forced back on. The countdown of 0 makes the first LogTick with the IP log
  // on write it at once.
  screen_logging_ = true;
  file_logging_ = settings_.logging_on && !settings_.log_file_name.empty();
  ip_log_countdown_ = 0;
  RecomputeEffectivePath(platform::ProcessClock().WallTime());
  LogFeatures features = FeaturesOf(settings_);
  ApplyFeatures(features);
  return features;
}

bool RFTPSLogger::SaveLogSettings(IniFile& ini, const LogSettings& edited) {
  bool stored = WriteLogSettings(ini, TrimmedLogSettings(edited));
  ApplyLogSettings(edited);
  return stored;
}

void RFTPSLogger::ApplyLogSettings(const LogSettings& edited) {
  settings_ = TrimmedLogSettings(edited);
  file_logging_ = settings_.logging_on && !settings_.log_file_name.empty();
  RecomputeEffectivePath(platform::ProcessClock().WallTime());
  if (switches_.account_lists_changed) switches_.account_lists_changed();
}

void RFTPSLogger::ApplyFeatures(const LogFeatures& features) const {
  if (switches_.socket_trace) switches_.socket_trace(features.socket_trace);
  if (switches_.host_name_lookup) switches_.host_name_lookup(features.host_name_lookup);
  if (switches_.client_check_messages)
    switches_.client_check_messages(features.client_check_messages);
}

bool RFTPSLogger::SetFileLogging(bool on) {
  file_logging_ = on && !settings_.log_file_name.empty();
  return file_logging_;
}

bool RFTPSLogger::FileLoggingCommand() {
  if (settings_.log_file_name.empty()) return file_logging_;
  if (file_logging_) {
    SetFileLogging(false);
    // The notice goes through LogMessage as a plain line, so it appears only while screen logging
    // is on.
    LogMessage(LOG_PLAIN, FormatString(kLogLoggingToScreenOnly));
  } else {
    SetFileLogging(true);
    LogMessage(LOG_PLAIN, FormatString(kLogLoggingToFile, settings_.log_file_name));
  }
  return file_logging_;
}

bool RFTPSLogger::ScreenLoggingCommand() {
  screen_logging_ = !screen_logging_;
  return screen_logging_;
}

void RFTPSLogger::RecomputeEffectivePath(time_t now) {
  RotatedLogPath rotated = RotateLogPath(settings_.log_file_name, settings_.rotation, now);
  // The host path is derived before rotated.path is moved into effective_path_.
  effective_host_path_ = LogHostPath(rotated.path);
  effective_path_ = std::move(rotated.path);
  next_rotation_ = rotated.next_rotation;
  last_check_ = LogCalendarTime(now);
}

void RFTPSLogger::LogTick() {
  if (rotating()) {
    time_t now = LogCalendarTime(platform::ProcessClock().WallTime());
    // A clock set back may have left the period the current name is for.
    if (now < last_check_ || now >= next_rotation_) RecomputeEffectivePath(now);
    last_check_ = now;
  }
  if (settings_.ip_log.on) TickIpLog();
}

void RFTPSLogger::TickIpLog() {
  if (ip_log_countdown_ > 0) {
    --ip_log_countdown_;
    return;
  }
  WriteIpLog();
  // The countdown is in ticks: an interval of 5 minutes sets 300, and one tick is consumed per
  // LogTick before the next write.
  ip_log_countdown_ = settings_.ip_log.interval_minutes * 60;
}

void RFTPSLogger::WriteIpLog() const {
  std::vector<std::string> addresses = addresses_ ? addresses_() : std::vector<std::string>{};
  // With no addresses, the file is left as it was rather than emptied. More than 150 addresses are
  // cut to the first 150, written one per line.
  if (addresses.empty()) return;
  if (addresses.size() > kMaxIpLogAddresses) addresses.resize(kMaxIpLogAddresses);
  std::string text;
  for (const std::string& address : addresses) text += address + "\n";
  // Nobody waits for this file: a failure only means the publisher reads
  // the previous list a little longer.
  platform::RewriteFile(LogHostPath(settings_.ip_log.file), text);
}

void InstallLogger(RFTPSLogger* logger) {
  if (!logger) {
    SetLogSink(nullptr);
    return;
  }
  // The sink captures the raw pointer and does not own it.
  SetLogSink([logger](int type, const std::string& text) { logger->LogMessage(type, text); });
}

}  // namespace tovrik
