/*
 * Keeps the console log window's text bounded. Every line is echoed to stdout first, and the
 * observer is notified after each line that is kept.
 */
#include "log/screen_log.h"

#include <cstdio>

namespace tovrik {

namespace {

void EchoToStdout(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

void ScreenLog::DropOldestLines() {
  size_t cut = 0;
  for (int i = 0; i < kTrimLines && cut != std::string::npos; ++i) {
    cut = text_.find("\r\n", cut);
    if (cut != std::string::npos) cut += 2;
  }
  // If fewer than ten line ends are found, the whole text is dropped.
  if (cut == std::string::npos) cut = text_.size();
  text_.erase(0, cut);
  dropped_ += cut;
}

void ScreenLog::Append(std::string_view line) {
  if (echo_) EchoToStdout(line);
  if (line.size() + kReserve >= kCapacity) return;
  while (!text_.empty() && text_.size() + line.size() + kReserve >= kCapacity) DropOldestLines();
  text_.append(line);
  text_.append("\r\n");
  // appended_ counts the CR LF too, matching dropped_.
  appended_ += line.size() + 2;
  if (observer_) observer_(line);
}

}  // namespace tovrik
