#include "console/web/console_auth.h"

#include <algorithm>

#include "console/web/password_hash.h"

namespace tovrik {

namespace {

std::string UsableHash(std::string hash) {
  return IsConsolePasswordHash(hash) ? hash : std::string();
}

}  // namespace

ConsoleAuth::ConsoleAuth(std::string password_hash)
    : password_hash_(UsableHash(std::move(password_hash))),
      token_(password_hash_.empty() ? RandomHex(kTokenBytes) : std::string()) {}

bool ConsoleAuth::CheckPassword(std::string_view password) const {
  return uses_password() && VerifyConsolePassword(password, password_hash_);
}

bool ConsoleAuth::CheckToken(std::string_view token) const {
  return !token_.empty() && ConstantTimeEquals(token, token_);
}

ConsoleSession ConsoleAuth::OpenSession(int64_t now_ms) {
  ConsoleSession session{RandomHex(kTokenBytes), RandomHex(kTokenBytes)};
  std::lock_guard<std::mutex> lock(mutex_);
  std::erase_if(sessions_,
                [now_ms](const auto& s) { return now_ms - s.second.last_use_ms > kSessionIdleMs; });
  if (sessions_.size() >= kMaxSessions) {
    auto oldest = std::min_element(sessions_.begin(), sessions_.end(), [](auto& a, auto& b) {
      return a.second.opened_seq < b.second.opened_seq;
    });
    sessions_.erase(oldest);
  }
  sessions_[session.id] = Entry{session.csrf, next_seq_++, now_ms};
  return session;
}

std::optional<ConsoleSession> ConsoleAuth::FindSession(std::string_view id, int64_t now_ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return std::nullopt;
  if (now_ms - it->second.last_use_ms > kSessionIdleMs) {
    sessions_.erase(it);
    return std::nullopt;
  }
  it->second.last_use_ms = now_ms;
  return ConsoleSession{it->first, it->second.csrf};
}

void ConsoleAuth::EndSession(std::string_view id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = sessions_.find(id);
  if (it != sessions_.end()) sessions_.erase(it);
}

size_t ConsoleAuth::session_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sessions_.size();
}

int64_t ConsoleAuth::RecordFailure(const std::string& address, int64_t now_ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  return failures_.RecordFailure(address, now_ms);
}

void ConsoleAuth::RecordSuccess(const std::string& address) {
  std::lock_guard<std::mutex> lock(mutex_);
  failures_.RecordSuccess(address);
}

}  // namespace tovrik
