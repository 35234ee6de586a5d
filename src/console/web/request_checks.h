// The checks every console request goes through before it reaches the
// model: the session cookie, the console's own origin and host names (a page
// of another site, or a name rebound to this address, gets nowhere), and the
// cookie headers the console sends.
//
// Pure functions and values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

inline constexpr std::string_view kSessionCookieName = "tovrik_session";

// The value of cookie `name` in a Cookie header ("a=1; b=2"), if present.
std::optional<std::string_view> CookieValue(std::string_view header, std::string_view name);
// Set-Cookie values that open and that clear the session cookie.
std::string SessionCookie(std::string_view session_id);
std::string ClearedSessionCookie();

// 127.0.0.0/8 in dotted form, "::1" or "localhost".
bool IsLoopbackAddress(std::string_view address);

// The names under which a browser reaches the console: the address it
// listens on and, for a loopback address, every loopback spelling
// (127.0.0.1, localhost, [::1]), each with the port.
class ConsoleOrigins {
 public:
  ConsoleOrigins(std::string_view address, uint16_t port);

  // An Origin header value: "http://" + one of the names.
  bool IsOwnOrigin(std::string_view origin) const;
  // A Host header value: one of the names (the port may be left out for 80).
  bool IsOwnHost(std::string_view host) const;
  // The first name, for URLs: "http://127.0.0.1:2180".
  std::string BaseUrl() const;

 private:
  std::vector<std::string> hosts_;  // "name:port"
  uint16_t port_;
};

}  // namespace tovrik
