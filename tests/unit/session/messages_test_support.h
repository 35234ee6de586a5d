// Shared by the message and variable tests: a session whose every variable
// value is a plain field, and a guard that runs a test in a fixed time zone.
#pragma once

#include <stdlib.h>

#include <ctime>
#include <optional>
#include <string>

#include "session/messages/variable_source.h"

namespace tovrik::testing {

// Sat 05 Dec 2026 02:14:00 in kMessagesZone (01:14:00 UTC).
inline constexpr time_t kMessagesNow = 1796433240;
inline constexpr const char* kMessagesZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// Sets TZ to the given zone for the guard's lifetime and, on destruction, puts back the earlier
// value or removes TZ if there was none; tzset after each change makes the C time functions read
// the new zone.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    // The pointer from getenv may not survive the setenv below, so its text is copied into old_.
    if (const char* old = ::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneGuard() {
    if (old_)
      ::setenv("TZ", old_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  // Copying is deleted so that only one guard restores TZ for each one that set it.
  ZoneGuard(const ZoneGuard&) = delete;
  ZoneGuard& operator=(const ZoneGuard&) = delete;

 private:
  std::optional<std::string> old_;
};

// Each override returns the field of the same meaning, so a test changes one variable's value by
// assigning one field.
struct FixedSource : VariableSource {
  uint32_t number = 7;
  uint32_t host_ip = 0x0A000001;  // 10.0.0.1
  std::string user = "BOB";
  std::string address = "192.0.2.7";
  // Left empty so that %ip shows the address; a test that sets it gets the host name instead.
  std::string host_name;
  int64_t connected_at = kMessagesNow - 3725;  // 62 minutes 5 seconds before
  std::string current = "c:\\ftp\\pub";
  std::string view = "/pub";
  // 10486360 bytes, which is 10240.59 kB; the variable tests expect %dfree to show 10241.
  uint64_t free_bytes = 10 * 1024 * 1024 + 600;
  uint32_t files_stored = 3;
  uint32_t files_retrieved = 4;
  uint64_t bytes_stored = 5000;
  uint64_t bytes_retrieved = 2047;
  RatioType ratio_type = RatioType::kFilesPerSession;
  double credit = 2.9;
  uint32_t up = 1;
  uint32_t down = 3;
  int64_t quota_used = 300000;
  int64_t quota_max = 1000000;

  uint32_t SessionNumber() const override { return number; }
  uint32_t HostIp() const override { return host_ip; }
  std::string_view UserName() const override { return user; }
  std::string_view ClientAddress() const override { return address; }
  std::string_view ClientHostName() const override { return host_name; }
  int64_t ConnectTime() const override { return connected_at; }
  std::string_view CurrentDirectory() const override { return current; }
  std::string CurrentDirectoryView() const override { return view; }
  uint64_t CurrentDriveFreeBytes() const override { return free_bytes; }
  uint32_t FilesStored() const override { return files_stored; }
  uint32_t FilesRetrieved() const override { return files_retrieved; }
  uint64_t BytesStored() const override { return bytes_stored; }
  uint64_t BytesRetrieved() const override { return bytes_retrieved; }
  RatioType RatioKind() const override { return ratio_type; }
  double RatioCredit() const override { return credit; }
  uint32_t RatioUp() const override { return up; }
  uint32_t RatioDown() const override { return down; }
  int64_t QuotaUsed() const override { return quota_used; }
  int64_t QuotaMax() const override { return quota_max; }
};

}  // namespace tovrik::testing
