/*
 * Keeps the installed sink in a function-local static and one relaxed atomic counter per type.
 * LogMessage counts each line, then hands it to the sink or, with no sink, prints it to standard
 * output.
 */
#include "log/log_message.h"

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace tovrik {

namespace {
LogSink& Sink() {
  static LogSink sink;
  return sink;
}

constexpr int kCountedTypes = 32;
// Only types 0..31 are counted. Relaxed ordering is enough because each counter is an independent
// total that orders no other data.
std::array<std::atomic<uint64_t>, kCountedTypes> line_counts{};
}  // namespace

uint64_t LogLineCount(int type) {
  if (type < 0 || type >= kCountedTypes) return 0;
  return line_counts[static_cast<size_t>(type)].load(std::memory_order_relaxed);
}

void SetLogSink(LogSink sink) {
  Sink() = std::move(sink);
}

void LogMessage(int type, const std::string& text) {
  // Lines are counted before the sink check, so they count whether a sink or the fallback takes
  // them.
  if (type >= 0 && type < kCountedTypes)
    line_counts[static_cast<size_t>(type)].fetch_add(1, std::memory_order_relaxed);
  if (Sink()) {
    Sink()(type, text);
    return;
  }
  std::printf("[%d] %s\n", type, text.c_str());
}

void LogMessageF(int type, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // Text longer than 1023 characters is cut off by vsnprintf.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  LogMessage(type, text);
}

}  // namespace tovrik
