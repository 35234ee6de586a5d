/*
 * Lets any thread get the metrics text built on the main thread. Collect sends kMetricsMessage to
 * this object's loop window with a pointer to a local string and waits, and OnMessage fills that
 * string. Close swaps the handle to kNoWindow atomically, so only one caller closes the window and
 * later Collects return none at once.
 */
#include "console/metrics_source.h"

#include "console/metrics_text.h"
#include "console/rftps_window.h"

namespace tovrik {

namespace {
constexpr uint32_t kMetricsMessage = platform::kWmUser + 201;
}  // namespace

MetricsSource::MetricsSource(RFTPSWindow& window) : window_(window), loop_(window.loop()) {
  handle_ = loop_.AddWindow(this);
}

MetricsSource::~MetricsSource() {
  Close();
}

void MetricsSource::Close() {
  const platform::WindowHandle handle = handle_.exchange(platform::kNoWindow);
  if (handle != platform::kNoWindow) loop_.CloseWindow(handle);
}

std::optional<std::string> MetricsSource::Collect() {
  std::string text;
  const platform::WindowHandle handle = handle_;
  if (handle == platform::kNoWindow) return std::nullopt;
  // A result of 0 means the window did not answer; OnMessage returns 1 only after filling the
  // string.
  if (loop_.SendMessage(handle, kMetricsMessage, 0, reinterpret_cast<platform::LParam>(&text)) == 0)
    return std::nullopt;
  return text;
}

platform::LResult MetricsSource::OnMessage(uint32_t msg, platform::WParam,
                                           platform::LParam lparam) {
  if (msg != kMetricsMessage || lparam == 0) return 0;
  *reinterpret_cast<std::string*>(lparam) = FormatMetrics(TakeMetricsSnapshot(window_));
  return 1;
}

}  // namespace tovrik
