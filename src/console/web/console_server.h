// ConsoleServer: the web console's HTTP side (cpp-httplib). It serves the
// page (login.html without a session, index.html with one, the assets, the
// help page and the placeholder pages), the JSON API and the event streams,
// following the console's HTTP contract.
//
// Its threads never touch the model or the server: every request that
// needs either becomes a ConsoleCall sent to the console hub's window on
// the main loop (SendMessage from another thread: it posts and waits), and
// the answer comes back from there. What they do touch is the console's
// own: the sessions (ConsoleAuth) and the event streams (EventStreams),
// each behind its own mutex.
//
// Limits: a fixed pool of worker threads (one per open connection) with a
// bounded queue of waiting connections (WorkerPool), one request per
// connection (no idle keep-alive connection holds a thread), a deadline for
// reading a request and a time-out for each read and write (a slow client
// gives its thread back), request bodies of at most kMaxBody bytes (413),
// at most EventStreams::kMaxStreams live event streams (429) and at most
// kMaxLoginAttempts logins checked at once (429).
//
// Ownership: created, started and stopped on the main thread by the web
// console; it does not own the loop, the hub, the streams or the sessions.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json_fwd.hpp>

#include "console/console_request.h"
#include "console/web/console_auth.h"
#include "console/web/event_streams.h"
#include "console/web/metrics_route.h"
#include "console/web/request_checks.h"
#include "platform/event_loop.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace tovrik {

class WorkerPool;

struct ConsoleServerOptions {
  std::string address = "127.0.0.1";
  uint16_t port = 2180;  // 0: a port the system chooses
  // Sixteen threads can be held by event streams; as many again serve
  // requests (one per open connection).
  size_t threads = 2 * EventStreams::kMaxStreams;
  size_t max_pending = 64;
  // Each read or write of a connection; and the whole request's reading.
  std::chrono::milliseconds io_timeout{5000};
  std::chrono::milliseconds request_deadline{10000};
  std::chrono::milliseconds ping_interval{15000};
  // Holds a failed login's answer back for the given time; the default
  // waits on the server's own clock and gives way when the server stops.
  std::function<void(std::chrono::milliseconds)> failure_pause;
  // GET /metrics (metrics_route.h); off without a token.
  MetricsRouteOptions metrics;
};

class ConsoleServer {
 public:
  static constexpr size_t kMaxBody = 64 * 1024;
  static constexpr int kMaxLoginAttempts = 4;

  ConsoleServer(platform::EventLoop& loop, platform::WindowHandle hub, EventStreams& streams,
                ConsoleAuth& auth, ConsoleServerOptions options);
  ~ConsoleServer();
  ConsoleServer(const ConsoleServer&) = delete;
  ConsoleServer& operator=(const ConsoleServer&) = delete;

  // Binds the address and starts serving. False, with the reason in
  // `*error`, when the address cannot be bound.
  bool Start(std::string* error);
  // The port bound (the chosen one when the options said 0).
  uint16_t port() const { return port_; }
  // "http://127.0.0.1:2180" with the bound port.
  std::string BaseUrl() const;
  // Stops accepting, ends every connection and joins the threads. Close the
  // hub first, so that requests waiting for it are answered. Main thread.
  void Stop();

 private:
  class Http;
  using Request = httplib::Request;
  using Response = httplib::Response;

  void InstallRoutes();
  // Routes (console_server_routes.cc).
  void GetRoot(const Request& req, Response& res);
  void GetAsset(const Request& req, Response& res);
  void GetHelp(const Request& req, Response& res);
  void GetPage(const Request& req, Response& res);
  void PostLogin(const Request& req, Response& res);
  void PostLogout(const Request& req, Response& res);
  void GetState(const Request& req, Response& res);
  void GetEvents(const Request& req, Response& res);
  void PostCommand(const Request& req, Response& res);
  void PostExit(const Request& req, Response& res);
  // The user information window (user_info_routes.cc).
  void GetUserInfoPage(const Request& req, Response& res);
  void GetUserInfoRows(const Request& req, Response& res);
  void GetUserInfoDetail(const Request& req, Response& res);
  void PostUserInfo(const Request& req, Response& res);
  // Setup pages (setup_routes.cc).
  void GetSetupPage(const Request& req, Response& res);
  void GetSetup(const Request& req, Response& res);
  void PostSetup(const Request& req, Response& res);
  void SetupRequest(const Request& req, Response& res, bool write);

  // Checks (console_server_routes.cc).
  std::optional<ConsoleSession> SessionOf(const Request& req);
  // A state-changing request: the session, its CSRF token and, when the
  // request has one, an Origin of the console's own. Answers 401 or 403
  // into `res` when a check fails.
  std::optional<ConsoleSession> WriteSession(const Request& req, Response& res);
  // WriteSession, then the body as a JSON object; nothing (and the error
  // answered) when either fails.
  std::optional<nlohmann::json> WriteSessionBody(const Request& req, Response& res,
                                                 ConsoleSession* session);
  bool LoginSlot();
  void LoginDone();
  bool FinishLogin(const Request& req, Response& res, bool good);
  void PauseAfterFailure(std::chrono::milliseconds pause);

  // Requests between routing and their answer written, so that Stop lets
  // the last answers out.
  void RequestStarted();
  void RequestWritten();

  // The hub's answer, or 503 when it is gone.
  ConsoleAnswer Ask(ConsoleRequest request);
  int64_t NowMs() const;

  platform::EventLoop& loop_;
  platform::WindowHandle hub_;
  EventStreams& streams_;
  ConsoleAuth& auth_;
  ConsoleServerOptions options_;
  std::unique_ptr<Http> http_;
  std::shared_ptr<WorkerPool> pool_;
  std::thread listener_;
  std::atomic<bool> listener_done_{false};
  uint16_t port_ = 0;
  std::optional<ConsoleOrigins> origins_;

  std::atomic<int> logins_in_progress_{0};
  std::mutex stop_mutex_;
  std::condition_variable stop_changed_;
  bool stopping_ = false;
  int in_flight_ = 0;
  bool started_ = false;
};

}  // namespace tovrik
