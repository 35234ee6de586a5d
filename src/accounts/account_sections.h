// The names of the account sections of the configuration file:
// "USER=<name>", "GROUP=<name>", the default account and the anonymous
// account. Names compare without regard to letter case, as the INI layer
// compares section names.
//
// Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

#include "util/ascii_case.h"

namespace tovrik {

inline constexpr std::string_view kDefaultAccountSection = "USER=** Default **";
inline constexpr std::string_view kAnonymousUser = "anonymous";

inline std::string UserSection(std::string_view user) {
  return "USER=" + std::string(user);
}

inline std::string GroupSection(std::string_view group) {
  return "GROUP=" + std::string(group);
}

inline bool IsAnonymousUser(std::string_view user) {
  return EqualsIgnoringCase(user, kAnonymousUser);
}

}  // namespace tovrik
