// GET /metrics: the Prometheus text of the server (console/metrics_text.h)
// for a scraper, which can do neither cookies nor CSRF tokens: the request
// carries "Authorization: Bearer <MetricsToken>" instead of a session.
// Without a token configured the route does not exist (404 like any unknown
// path); a missing or wrong token is 401.
//
// Runs on the console's HTTP threads; `collect` fetches the text from the
// main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace httplib {
class Server;
}  // namespace httplib

namespace tovrik {

struct MetricsRouteOptions {
  std::string token;  // GLOBAL MetricsToken; empty: no route
  // The text, or none when the server is going away (503).
  std::function<std::optional<std::string>()> collect;
};

void InstallMetricsRoute(httplib::Server& http, const MetricsRouteOptions& options);

// Whether an Authorization header value carries `token` as a bearer token
// (the scheme in any letter case); compared in constant time.
bool BearerTokenMatches(std::string_view authorization, std::string_view token);

}  // namespace tovrik
