// Shared set-up of the log tests: a fixed time zone (Central European, with
// summer time, so day lengths of 23 hours are exercised), a manual process
// clock, and a real temporary directory mapped to drive T:.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/files/drive_map.h"

namespace tovrik::testing {

inline constexpr const char* kTestZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// Epoch seconds of local times in kTestZone, worked out independently.
inline constexpr time_t kSat05Dec2026_021400 = 1796433240;
inline constexpr time_t kSun06Dec2026_0000 = 1796511600;
inline constexpr time_t kWed02Dec2026_1200 = 1796209200;
inline constexpr time_t kFri01Jan2027_0000 = 1798758000;
inline constexpr time_t kSun03Jan2027_0000 = 1798930800;
inline constexpr time_t kSun29Mar2026_0000 = 1774738800;  // still winter time
inline constexpr time_t kMon30Mar2026_0000 = 1774821600;  // summer time
inline constexpr time_t kTue01Jan1980_0000 = 315529200;

class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    if (const char* old = getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ZoneGuard(const ZoneGuard&) = delete;
  ZoneGuard& operator=(const ZoneGuard&) = delete;

 private:
  std::optional<std::string> old_;
};

class LogTestBase : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetProcessClock(&clock_);
    clock_.SetWallTime(kSat05Dec2026_021400);
    std::string tmpl = (std::filesystem::temp_directory_path() / "tovrik-log-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    ASSERT_EQ(platform::SetDriveMap({{'T', root_}}), platform::FileStatus::kOk);
  }
  void TearDown() override {
    platform::SetProcessClock(nullptr);
    platform::SetDriveMap({});
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  std::string Host(const std::string& relative) const { return root_ + "/" + relative; }
  bool HostExists(const std::string& relative) const {
    return std::filesystem::exists(Host(relative));
  }
  std::string ReadHost(const std::string& relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void WriteHost(const std::string& relative, const std::string& text) const {
    std::ofstream(Host(relative), std::ios::binary) << text;
  }

  ZoneGuard zone_{kTestZone};
  platform::ManualClock clock_;
  std::string root_;
};

}  // namespace tovrik::testing
