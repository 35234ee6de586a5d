#include "console/web/request_checks.h"

#include <algorithm>
#include <charconv>

namespace tovrik {

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool IsDottedLoopback(std::string_view address) {
  int parts = 0;
  int first = -1;
  while (!address.empty()) {
    size_t dot = address.find('.');
    std::string_view part = address.substr(0, dot);
    unsigned value = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || error != std::errc() || end != part.data() + part.size() || value > 255) {
      return false;
    }
    if (first < 0) first = static_cast<int>(value);
    ++parts;
    if (dot == std::string_view::npos) break;
    address.remove_prefix(dot + 1);
    if (address.empty()) return false;
  }
  return parts == 4 && first == 127;
}

std::string HostName(std::string_view address) {
  if (address.find(':') != std::string_view::npos) return "[" + std::string(address) + "]";
  return std::string(address);
}

}  // namespace

std::optional<std::string_view> CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    size_t end = header.find(';');
    std::string_view pair = Trim(header.substr(0, end));
    size_t eq = pair.find('=');
    if (eq != std::string_view::npos && Trim(pair.substr(0, eq)) == name) {
      return Trim(pair.substr(eq + 1));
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
  if (origin.substr(0, kScheme.size()) != kScheme) return false;
  origin.remove_prefix(kScheme.size());
  return std::find(hosts_.begin(), hosts_.end(), origin) != hosts_.end();
}

bool ConsoleOrigins::IsOwnHost(std::string_view host) const {
  if (std::find(hosts_.begin(), hosts_.end(), host) != hosts_.end()) return true;
  if (port_ != 80) return false;
  std::string with_port = std::string(host) + ":80";
  return std::find(hosts_.begin(), hosts_.end(), with_port) != hosts_.end();
}

std::string ConsoleOrigins::BaseUrl() const {
  return "http://" + hosts_.front();
}

}  // namespace tovrik
