// The main-thread side of /metrics: a window on the loop that answers with
// the metrics text, so that the console's HTTP threads never read the
// server themselves (they send to it and wait, as for every console call).
//
// Created and closed on the main thread by the web console; Collect may be
// called from any thread while the object lives.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "platform/event_loop.h"

namespace tovrik {

class RFTPSWindow;

class MetricsSource final : public platform::MessageHandler {
 public:
  explicit MetricsSource(RFTPSWindow& window);
  ~MetricsSource() override;
  MetricsSource(const MetricsSource&) = delete;
  MetricsSource& operator=(const MetricsSource&) = delete;

  // The text, or none once Close has run.
  std::optional<std::string> Collect();
  // Answers every waiting and later Collect with none. Main thread.
  void Close();

  platform::LResult OnMessage(uint32_t msg, platform::WParam wparam,
                              platform::LParam lparam) override;

 private:
  RFTPSWindow& window_;
  platform::EventLoop& loop_;
  std::atomic<platform::WindowHandle> handle_{platform::kNoWindow};
};

}  // namespace tovrik
