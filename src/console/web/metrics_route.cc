/*
 * Serves GET /metrics behind a bearer token. InstallMetricsRoute registers the handler only when
 * both a token and a collector are set. The handler checks the Authorization header and then
 * returns the collector's text in the Prometheus text format, or 503 when the collector yields
 * nothing.
 */
#include "console/web/metrics_route.h"

#include <httplib.h>

#include "console/web/password_hash.h"
#include "util/ascii_case.h"
#include "util/trim.h"

namespace tovrik {

namespace {
constexpr char kPrometheusText[] = "text/plain; version=0.0.4; charset=utf-8";
}  // namespace

bool BearerTokenMatches(std::string_view authorization, std::string_view token) {
  constexpr std::string_view kScheme = "Bearer ";
  if (token.empty() || !StartsWithIgnoringCase(authorization, kScheme)) return false;
  // An empty token is refused, so "Bearer " with nothing after it can never match. Blanks around
  // the sent token are trimmed before the comparison, whose time depends only on the lengths.
  return ConstantTimeEquals(TrimBlanks(authorization.substr(kScheme.size())), token);
}

void InstallMetricsRoute(httplib::Server& http, const MetricsRouteOptions& options) {
  if (options.token.empty() || !options.collect) return;
  http.Get("/metrics", [options](const httplib::Request& req, httplib::Response& res) {
    if (!BearerTokenMatches(req.get_header_value("Authorization"), options.token)) {
      res.status = 401;
      res.set_header("WWW-Authenticate", "Bearer realm=\"tovrik metrics\"");
      res.set_content("unauthorized\n", "text/plain; charset=utf-8");
      return;
    }
    std::optional<std::string> text = options.collect();
    if (!text) {
      res.status = 503;
      res.set_content("server closing\n", "text/plain; charset=utf-8");
      return;
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(std::move(*text), kPrometheusText);
  });
}

}  // namespace tovrik
