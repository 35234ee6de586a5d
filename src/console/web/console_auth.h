// Who may use the web console. With an operator password (a yescrypt hash
// from ConsolePassword) the password logs in; without one, a random token
// made at start-up (printed once as a ready URL) does. A good login opens a
// session, known by a random cookie value, with its own CSRF token; wrong
// logins are counted per address (LoginFailures) so that each is answered
// after a growing pause.
//
// Sessions end at logout, after kSessionIdleMs without a request, or when
// kMaxSessions newer ones have been opened.
//
// Thread-safe: HTTP threads use it directly (it is console state, not
// server state); one mutex of its own, never held while hashing.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "console/web/login_failures.h"

namespace tovrik {

struct ConsoleSession {
  std::string id;    // the cookie value: 32 random bytes in hex
  std::string csrf;  // the X-CSRF-Token value: 32 random bytes in hex
};

class ConsoleAuth {
 public:
  static constexpr size_t kTokenBytes = 32;
  static constexpr size_t kMaxSessions = 64;
  static constexpr int64_t kSessionIdleMs = 12LL * 60 * 60 * 1000;

  // A `password_hash` that is not a yescrypt hash (empty included) means no
  // password: a token is made instead.
  explicit ConsoleAuth(std::string password_hash);

  bool uses_password() const { return !password_hash_.empty(); }
  // The start-up token; "" when a password is set.
  const std::string& token() const { return token_; }

  // Slow by design (yescrypt); call without holding other locks.
  bool CheckPassword(std::string_view password) const;
  bool CheckToken(std::string_view token) const;

  ConsoleSession OpenSession(int64_t now_ms);
  // The live session of cookie value `id`; a lookup counts as use.
  std::optional<ConsoleSession> FindSession(std::string_view id, int64_t now_ms);
  void EndSession(std::string_view id);
  size_t session_count() const;

  // See LoginFailures; returns the pause before answering.
  int64_t RecordFailure(const std::string& address, int64_t now_ms);
  void RecordSuccess(const std::string& address);

 private:
  struct Entry {
    std::string csrf;
    int64_t opened_seq = 0;
    int64_t last_use_ms = 0;
  };

  const std::string password_hash_;
  const std::string token_;
  mutable std::mutex mutex_;
  std::map<std::string, Entry, std::less<>> sessions_;
  int64_t next_seq_ = 0;
  LoginFailures failures_;
};

}  // namespace tovrik
