/*
 * Reads and builds the session cookie headers and decides whether an Origin or Host header names
 * the console itself. ConsoleOrigins builds its list of "name:port" texts once, in the
 * constructor, and its methods only search or read that list.
 */
#include "console/web/request_checks.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "util/dotted_address.h"
#include "util/trim.h"

namespace tovrik {

namespace {

bool IsDottedLoopback(std::string_view address) {
  std::optional<uint32_t> value = ParseDottedAddress(address, OctetDigits::kAtMostThree);
  return value && (*value >> 24) == 127;
}

std::string HostName(std::string_view address) {
  // A colon marks an IPv6 address, which Host and Origin write in brackets: "::1" -> "[::1]".
  if (address.find(':') != std::string_view::npos) return "[" + std::string(address) + "]";
  return std::string(address);
}

}  // namespace

std::optional<std::string_view> CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    // Each ";"-separated piece is split at its first "=", so a value may itself hold "=". The
    // first piece whose trimmed name matches wins, and a piece without "=" is skipped.
    size_t end = header.find(';');
    std::string_view pair = TrimBlanks(header.substr(0, end));
    size_t eq = pair.find('=');
    if (eq != std::string_view::npos && TrimBlanks(pair.substr(0, eq)) == name) {
      return TrimBlanks(pair.substr(eq + 1));
    }
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return std::nullopt;
}

std::string SessionCookie(std::string_view session_id) {
  return std::string(kSessionCookieName) + "=" + std::string(session_id) +
         "; HttpOnly; SameSite=Strict; Path=/";
}

std::string ClearedSessionCookie() {
  return std::string(kSessionCookieName) + "=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0";
}

bool IsLoopbackAddress(std::string_view address) {
  return address == "localhost" || address == "::1" || IsDottedLoopback(address);
}

ConsoleOrigins::ConsoleOrigins(std::string_view address, uint16_t port) : port_(port) {
  std::vector<std::string> names = {HostName(address)};
  if (IsLoopbackAddress(address)) {
    for (const char* alias : {"127.0.0.1", "localhost", "[::1]"}) {
      if (std::find(names.begin(), names.end(), alias) == names.end()) names.push_back(alias);
    }
  }
  for (const std::string& name : names) hosts_.push_back(name + ":" + std::to_string(port));
}

bool ConsoleOrigins::IsOwnOrigin(std::string_view origin) const {
  constexpr std::string_view kScheme = "http://";
  // Only plain http is accepted, and the rest must equal a stored name exactly, port included.
  if (origin.substr(0, kScheme.size()) != kScheme) return false;
  origin.remove_prefix(kScheme.size());
  return std::find(hosts_.begin(), hosts_.end(), origin) != hosts_.end();
}

bool ConsoleOrigins::IsOwnHost(std::string_view host) const {
  if (std::find(hosts_.begin(), hosts_.end(), host) != hosts_.end()) return true;
  // On port 80 the port may be absent from Host, so "localhost" is retried as "localhost:80".
  if (port_ != 80) return false;
  std::string with_port = std::string(host) + ":80";
  return std::find(hosts_.begin(), hosts_.end(), with_port) != hosts_.end();
}

std::string ConsoleOrigins::BaseUrl() const {
  return "http://" + hosts_.front();
}

}  // namespace tovrik
