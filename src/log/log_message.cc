#include "log/log_message.h"

#include <cstdarg>
#include <cstdio>

namespace tovrik {

namespace {
LogSink& Sink() {
  static LogSink sink;
  return sink;
}
}  // namespace

void SetLogSink(LogSink sink) {
  Sink() = std::move(sink);
}

void LogMessage(int type, const std::string& text) {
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
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  LogMessage(type, text);
}

}  // namespace tovrik
