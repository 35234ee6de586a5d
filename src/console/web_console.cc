/*
 * Owns the web console's parts and creates them in order: ConsoleAuth, EventStreams, a ConsoleHub
 * over the window, an optional MetricsSource, and then the ConsoleServer given all of them. Start
 * refuses any address that is not loopback. Stop closes the hub and the metrics source, stops the
 * server, then frees the parts in the reverse order of their creation.
 */
#include "console/web_console.h"

#include <cstdio>
#include <utility>

#include "console/web/console_auth.h"
#include "console/web/event_streams.h"
#include "console/web/password_hash.h"
#include "console/web/request_checks.h"
#include "log/log_message.h"

namespace tovrik {

WebConsoleSettings WebConsoleSettingsFrom(const GlobalSettings& settings) {
  return {settings.console_address, settings.console_port, settings.console_password};
}

WebConsole::WebConsole(RFTPSWindow& window, ConsoleHub::Actions actions)
    : window_(window), actions_(std::move(actions)) {}

WebConsole::~WebConsole() {
  Stop();
}

bool WebConsole::Start(const WebConsoleSettings& settings, ConsoleServerOptions options) {
  if (!IsLoopbackAddress(settings.address)) {
    LogMessage(LOG_SECURITY, "Web console not started: " + settings.address +
                                 " is not a loopback address, and the console serves only "
                                 "loopback until it has TLS");
    return false;
  }
  // A malformed hash is not fatal: it is logged, and ConsoleAuth still receives the text as given.
  if (!settings.password_hash.empty() && !IsConsolePasswordHash(settings.password_hash)) {
    LogMessage(LOG_SECURITY,
               "Web console: ConsolePassword is not a password hash (set it with tovrik "
               "--console-password); a start-up link is used instead");
  }
  auth_ = std::make_unique<ConsoleAuth>(settings.password_hash);
  streams_ = std::make_unique<EventStreams>();
  hub_ = std::make_unique<ConsoleHub>(window_, *streams_, actions_);
  options.address = settings.address;
  options.port = settings.port;
  // /metrics (options.metrics.token from MetricsToken) reads the server
  // through a window of its own on the main loop.
  if (!options.metrics.token.empty()) {
    metrics_ = std::make_unique<MetricsSource>(window_);
    // The lambda keeps a raw pointer. Stop resets server_ before metrics_, so the source outlives
    // the route that calls it.
    options.metrics.collect = [source = metrics_.get()] { return source->Collect(); };
  }
  server_ = std::make_unique<ConsoleServer>(window_.loop(), hub_->handle(), *streams_, *auth_,
                                            std::move(options));
  std::string error;
  if (!server_->Start(&error)) {
    LogMessage(LOG_SYSTEM, "Web console not started: cannot listen on " + settings.address +
                               " port " + std::to_string(settings.port) + " (" + error + ")");
    // Stop also frees the parts made above, so after a failed Start, port() returns 0 and token()
    // returns "".
    Stop();
    return false;
  }
  LogMessage(LOG_SYSTEM, "Web console listening on " + server_->BaseUrl() + "/");
  // Standard output only: the token must never reach the log.
  std::printf("Web console: %s\n", ReadyUrl().c_str());
  std::fflush(stdout);
  return true;
}

void WebConsole::Stop() {
  if (hub_) hub_->Close();
  if (metrics_) metrics_->Close();
  if (server_) server_->Stop();
  server_.reset();
  metrics_.reset();
  hub_.reset();
  streams_.reset();
  auth_.reset();
}

uint16_t WebConsole::port() const {
  return server_ ? server_->port() : 0;
}

std::string WebConsole::token() const {
  return auth_ ? auth_->token() : std::string();
}

std::string WebConsole::ReadyUrl() const {
  if (!server_) return {};
  std::string url = server_->BaseUrl() + "/";
  if (!auth_->uses_password()) url += "?token=" + auth_->token();
  return url;
}

}  // namespace tovrik
