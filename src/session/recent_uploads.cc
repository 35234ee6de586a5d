#include "session/recent_uploads.h"

#include <cstdlib>
#include <memory>

#include "platform/clock.h"
#include "server/rtimer.h"

namespace tovrik {

std::string ClientNetworkText(std::string_view address) {
  std::string text(address.substr(0, 15));
  char* end = nullptr;
  long first = std::strtol(text.c_str(), &end, 10);
  // A first part that is no number counts as a class C address.
  int octets = (end == text.c_str()) ? 3 : first < 128 ? 1 : first < 192 ? 2 : 3;
  size_t cut = std::string::npos;
  for (size_t from = 0; octets-- > 0; from = cut + 1) {
    cut = text.find('.', from);
    if (cut == std::string::npos) return text;
  }
  return text.substr(0, cut);
}

RecentUploads& RecentUploads::Get() {
  static RecentUploads uploads;
  return uploads;
}

void RecentUploads::StartSweep() {
  if (sweeping_) return;
  sweeping_ = true;
  static RTimer sweep(
      [](void*) { RecentUploads::Get().Sweep(platform::ProcessClock().WallTime()); }, nullptr);
  sweep.Arm(kSweepMs);
}

void RecentUploads::Add(const std::string& network, const std::string& path, int64_t now) {
  entries_[{network, path}] = now;
}

bool RecentUploads::Contains(const std::string& network, const std::string& path) const {
  return entries_.count({network, path}) != 0;
}

void RecentUploads::Sweep(int64_t now) {
  for (auto it = entries_.begin(); it != entries_.end();)
    it = now - it->second >= kKeepSeconds ? entries_.erase(it) : std::next(it);
}

}  // namespace tovrik
