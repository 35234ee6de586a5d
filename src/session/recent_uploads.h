// The files recently uploaded, by client network: a client may continue or
// replace a file uploaded from its own network (classful: the first one, two
// or three octets) without append or modify rights, for twelve hours.
//
// Process-wide, main thread only. The hourly sweep rides on an RTimer armed
// when the first session starts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace tovrik {

// "10" for 10.1.2.3, "172.16" for 172.16.5.4, "192.168.1" for 192.168.1.9.
std::string ClientNetworkText(std::string_view address);

class RecentUploads {
 public:
  static constexpr int64_t kKeepSeconds = 43200;
  static constexpr int64_t kSweepMs = 3600000;

  static RecentUploads& Get();
  // Arms the hourly sweep (once).
  void StartSweep();
  void Add(const std::string& network, const std::string& path, int64_t now);
  bool Contains(const std::string& network, const std::string& path) const;
  void Sweep(int64_t now);
  size_t size() const { return entries_.size(); }

 private:
  std::map<std::pair<std::string, std::string>, int64_t> entries_;
  bool sweeping_ = false;
};

}  // namespace tovrik
