// Why the account store last refused a password (TVRK_Password), for the
// security log line of a failed login. The store answers on the main thread
// inside the session's query, so the session reads the reason right after
// the answer; a plugin that answers instead leaves kNone, and the session
// then names the refusal in general words.
//
// Main thread only.
#pragma once

#include <string_view>

namespace tovrik {

enum class LoginRefusal {
  kNone,
  kWrongPassword,
  kUnknownUser,
  kDisabled,
  kOtpFailed,
  kBadAnonymousPassword,
};

void SetLastLoginRefusal(LoginRefusal reason);
LoginRefusal LastLoginRefusal();

// The words of the log line ("wrong password", "unknown user", ...).
std::string_view LoginRefusalText(LoginRefusal reason);

}  // namespace tovrik
