// Helpers for the application tests: a log sink that collects lines, so a
// test can see what was logged and with which type.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "log/log_message.h"

namespace tovrik::testing {

class CollectedLog {
 public:
  CollectedLog() {
    SetLogSink([this](int type, const std::string& text) { lines_.emplace_back(type, text); });
  }
  ~CollectedLog() { SetLogSink(nullptr); }
  CollectedLog(const CollectedLog&) = delete;
  CollectedLog& operator=(const CollectedLog&) = delete;

  const std::vector<std::pair<int, std::string>>& lines() const { return lines_; }
  bool Has(int type, const std::string& text) const {
    for (const auto& line : lines_) {
      if (line.first == type && line.second == text) return true;
    }
    return false;
  }

 private:
  std::vector<std::pair<int, std::string>> lines_;
};

}  // namespace tovrik::testing
