// WebConsole: the operator console as a web page served by the process
// itself. It puts together the main-thread side (ConsoleHub, which answers
// from the main window's model) and the HTTP side (ConsoleServer with its
// sessions and event streams), starts them on the configured address, says
// where (the log and standard output; without a password also the ready
// URL with the start-up token, on standard output only and only once), and
// stops them at exit.
//
// The console listens only on a loopback address until it can serve TLS;
// any other address is refused with a log line, as is a port that cannot
// be bound: the FTP server runs on without a console either way.
//
// Ownership: created by the application after the start-up order; it
// does not own the main window. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "config/global_settings.h"
#include "console/console_hub.h"
#include "console/metrics_source.h"
#include "console/web/console_server.h"

namespace tovrik {

class ConsoleAuth;
class EventStreams;

struct WebConsoleSettings {
  std::string address = "127.0.0.1";
  uint16_t port = 2180;
  std::string password_hash;  // ConsolePassword; "" for a start-up token
};

// The console keys of `settings`.
WebConsoleSettings WebConsoleSettingsFrom(const GlobalSettings& settings);

class WebConsole {
 public:
  WebConsole(RFTPSWindow& window, ConsoleHub::Actions actions);
  ~WebConsole();
  WebConsole(const WebConsole&) = delete;
  WebConsole& operator=(const WebConsole&) = delete;

  // False (logged) when the console cannot run on `settings`. `options`
  // beyond the address and port are the server's limits (tests shorten
  // them).
  bool Start(const WebConsoleSettings& settings,
             ConsoleServerOptions options = ConsoleServerOptions{});
  // Sends the "exit" event to the streams and ends everything. Runs once.
  void Stop();

  bool running() const { return server_ != nullptr; }
  uint16_t port() const;
  // The start-up token ("" with a password).
  std::string token() const;
  // The URL printed at start: with "?token=..." when there is no password.
  std::string ReadyUrl() const;

 private:
  RFTPSWindow& window_;
  ConsoleHub::Actions actions_;
  std::unique_ptr<ConsoleAuth> auth_;
  std::unique_ptr<EventStreams> streams_;
  std::unique_ptr<ConsoleHub> hub_;
  std::unique_ptr<ConsoleServer> server_;
  std::unique_ptr<MetricsSource> metrics_;
};

}  // namespace tovrik
