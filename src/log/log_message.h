// The one entry point every component logs through. The application installs
// the sink (the main window, which hands each line to the logger); until one
// is installed lines go to standard output so nothing is lost at start-up.
//
// Main thread only: other threads never log.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tovrik {

// What a line is; the logger maps each type to its category, switches and the
// number printed in brackets.
enum LogType : int {
  LOG_SYSTEM = 2,
  LOG_SECURITY = 3,
  LOG_COMMAND = 4,
  LOG_REPLY = 5,
  LOG_IP_NAME = 6,
  LOG_UPLOAD = 7,
  LOG_DOWNLOAD = 9,
  LOG_PLAIN = 18,
  LOG_DIRTY = 22,
  LOG_CLIENT_CHECK = 23,
};

using LogSink = std::function<void(int type, const std::string& text)>;

// Installs the sink (nullptr restores the standard-output fallback).
void SetLogSink(LogSink sink);
// Logs a finished text line of the given type. Never fails towards the caller.
void LogMessage(int type, const std::string& text);
// printf-style convenience.
void LogMessageF(int type, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Lines of `type` logged since start, whether or not a switch shows them
// (for /metrics). Any thread.
uint64_t LogLineCount(int type);

}  // namespace tovrik
