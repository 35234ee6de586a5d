/*
 * Start-up facts read straight from the system, each growing its buffer when the answer may not
 * fit.
 */
#include "platform/process.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace tovrik::platform {

std::string ExecutablePath() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    // readlink does not terminate its result, so n gives the length; with a 4096-byte buffer a
    // 4096-byte answer is retried with 8192.
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    // A result that fills the buffer may have been cut; try again larger.
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<std::string> GetEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  // The value is copied, so later changes to the environment do not reach the caller.
  return std::string(value);
}

std::string CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
    // Only ERANGE, a buffer too small, is retried with double the size.
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace tovrik::platform
