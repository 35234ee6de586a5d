// Listing tests run on a real temporary tree mapped to drive T:, with local
// time fixed to UTC, a driven clock at 2026-02-01 00:00 UTC and file times
// set explicitly, so every date column is known in advance.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "listing/list_directory.h"
#include "platform/clock.h"
#include "platform/files/file_info.h"
#include "platform/files/temp_drive.h"

namespace tovrik {

constexpr time_t kNow = 1769904000;    // 2026-02-01 00:00:00 UTC
constexpr int64_t kJan5 = 1767616440;  // 2026-01-05 12:34:00 UTC

// "T:\pub\sub" -> "/T:/pub/sub", the client view without relative paths.
inline std::string SlashView(const std::string& physical) {
  std::string view = "/" + physical;
  for (char& c : view) {
    if (c == '\\') c = '/';
  }
  return view;
}

class ListingTest : public platform::TempDrive {
 protected:
  void SetUp() override {
    TempDrive::SetUp();
    if (const char* tz = std::getenv("TZ")) old_tz_ = tz;
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    platform::SetProcessClock(&clock_);
    MakeDir("pub");
    account_.settings = ListingSettings{};
    account_.client_view = SlashView;
  }

  void TearDown() override {
    platform::SetProcessClock(nullptr);
    if (old_tz_) {
      ::setenv("TZ", old_tz_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
    TempDrive::TearDown();
  }

  static std::string Win(const std::string& relative) {
    std::string path = "T:\\" + relative;
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    return path;
  }

  // A file of `size` bytes (sparse) last written and read at `time`.
  void PutFile(const std::string& relative, uint64_t size = 0, int64_t time = kJan5) {
    MakeFile(relative);
    std::filesystem::resize_file(Host(relative), size);
    SetTimes(relative, time);
  }

  void SetTimes(const std::string& relative, int64_t time) {
    ASSERT_EQ(platform::SetFileTimes(Win(relative), time, time), platform::FileStatus::kOk)
        << relative;
  }

  ListingRequest Request(const std::string& options, const std::string& mask = "",
                         const std::string& dir = "T:\\pub") const {
    return ListingRequest{account_, dir, mask, options};
  }

  // The listing as the client receives it (before CR LF), uncached.
  std::string List(const std::string& options, const std::string& mask = "",
                   const std::string& dir = "T:\\pub") const {
    std::string text;
    WriteListing(Request(options, mask, dir), [&](std::string_view t) { text.append(t); });
    return text;
  }

  platform::ManualClock clock_{kNow};
  ListingAccount account_;
  std::optional<std::string> old_tz_;
};

}  // namespace tovrik
