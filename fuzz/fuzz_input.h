// Splits a fuzzer's input into the parts a target needs: single bytes for
// choices and texts cut at a separator byte, so that seed files stay
// readable ("part\x01part\x01rest").
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace tovrik::fuzz {

constexpr char kPartSeparator = '\x01';

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

  // The next byte (0 when the input is used up).
  uint8_t Byte() {
    if (rest_.empty()) return 0;
    uint8_t b = static_cast<uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }
  // The text up to the next separator (which is taken too), or all the rest.
  std::string_view Part() {
    size_t end = rest_.find(kPartSeparator);
    std::string_view part = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return part;
  }
  std::string_view Rest() {
    std::string_view all = rest_;
    rest_ = {};
    return all;
  }
  bool empty() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// Ends the run the way a sanitizer would, so that libFuzzer keeps the input:
// used when a property the code promises does not hold.
[[noreturn]] inline void PropertyFailed() {
  std::abort();
}

}  // namespace tovrik::fuzz
