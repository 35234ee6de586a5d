// Facts about the running process that the application needs at start-up:
// where its executable lies, its environment and its working directory.
//
// Stateless free functions; safe from any thread. They never throw.
#pragma once

#include <optional>
#include <string>

namespace tovrik::platform {

// Full path of the running executable (the target of /proc/self/exe);
// "" when the system does not tell.
std::string ExecutablePath();

// The value of environment variable `name`; nothing when it is not set.
std::optional<std::string> GetEnvironment(const char* name);

// The absolute path of the working directory; "" when it cannot be read
// (for example after it was removed).
std::string CurrentDirectory();

}  // namespace tovrik::platform
