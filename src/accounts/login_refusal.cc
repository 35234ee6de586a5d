#include "accounts/login_refusal.h"

namespace tovrik {

namespace {
LoginRefusal last_refusal = LoginRefusal::kNone;
}  // namespace

void SetLastLoginRefusal(LoginRefusal reason) {
  last_refusal = reason;
}

LoginRefusal LastLoginRefusal() {
  return last_refusal;
}

std::string_view LoginRefusalText(LoginRefusal reason) {
  switch (reason) {
    case LoginRefusal::kWrongPassword:
      return "wrong password";
    case LoginRefusal::kUnknownUser:
      return "unknown user";
    case LoginRefusal::kDisabled:
      return "account disabled";
    case LoginRefusal::kOtpFailed:
      return "one-time password failed";
    case LoginRefusal::kBadAnonymousPassword:
      return "anonymous password refused";
    case LoginRefusal::kNone:
      break;
  }
  return "password refused";
}

}  // namespace tovrik
