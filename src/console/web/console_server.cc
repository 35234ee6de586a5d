#include "console/web/console_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "console/web/connection_stream.h"
#include "console/web/worker_pool.h"

namespace tovrik {

namespace {

// httplib's task queue, served by a pool the console keeps a handle on (the
// queue object itself belongs to httplib's accept loop).
class PoolQueue final : public httplib::TaskQueue {
 public:
  explicit PoolQueue(std::shared_ptr<WorkerPool> pool) : pool_(std::move(pool)) {}
  void enqueue(std::function<void()> fn) override { pool_->Enqueue(std::move(fn)); }
  void shutdown() override { pool_->Shutdown(); }

 private:
  std::shared_ptr<WorkerPool> pool_;
};

// What the page may load and from where: only this origin, no frames, no
// inline scripts (the page's scripts are modules among the assets).
constexpr char kContentSecurityPolicy[] =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; "
    "script-src 'self'; connect-src 'self'; frame-ancestors 'none'; base-uri 'none'; "
    "form-action 'self'";

const char* ErrorText(int status) {
  switch (status) {
    case 400:
      return "bad request";
    case 404:
      return "not found";
    case 405:
      return "method not allowed";
    case 413:
      return "request too large";
    case 414:
      return "request line too long";
    case 503:
      return "console closing";
    default:
      return "request failed";
  }
}

}  // namespace

// httplib's server with the console's own handling of a connection: one
// request per connection (answered with "Connection: close", so no idle
// connection holds a thread), a deadline for reading the request, and a
// list of the connections being served, so that Stop can end them all.
class ConsoleServer::Http : public httplib::Server {
 public:
  Http(std::chrono::milliseconds io_timeout, std::chrono::milliseconds request_deadline)
      : io_timeout_(io_timeout), request_deadline_(request_deadline) {}

  // Shuts every connection down; later ones are closed at once.
  void EndConnections() {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    // Each descriptor here is still open: its thread takes it out of the
    // list before closing it, so no other socket can have its number yet.
    for (int fd : live_) ::shutdown(fd, SHUT_RDWR);
  }

 private:
  bool process_and_close_socket(socket_t sock) override {
    bool served = false;
    bool ending;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ending = ending_;
      if (!ending) live_.insert(sock);
    }
    if (!ending) {
      ConnectionStream stream(sock, io_timeout_,
                              ConnectionStream::Clock::now() + request_deadline_);
      bool connection_closed = false;
      served = process_request(stream, true, connection_closed, nullptr);
      std::lock_guard<std::mutex> lock(mutex_);
      live_.erase(sock);
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
  }

  const std::chrono::milliseconds io_timeout_;
  const std::chrono::milliseconds request_deadline_;
  std::mutex mutex_;
  std::set<int> live_;
  bool ending_ = false;
};

ConsoleServer::ConsoleServer(platform::EventLoop& loop, platform::WindowHandle hub,
                             EventStreams& streams, ConsoleAuth& auth, ConsoleServerOptions options)
    : loop_(loop),
      hub_(hub),
      streams_(streams),
      auth_(auth),
      options_(std::move(options)),
      http_(std::make_unique<Http>(options_.io_timeout, options_.request_deadline)),
      pool_(std::make_shared<WorkerPool>(options_.threads, options_.max_pending)) {}

ConsoleServer::~ConsoleServer() {
  Stop();
}

bool ConsoleServer::Start(std::string* error) {
  std::shared_ptr<WorkerPool> pool = pool_;
  http_->new_task_queue = [pool] { return new PoolQueue(pool); };
  http_->set_payload_max_length(kMaxBody);
  // Address reuse only: httplib's default also sets SO_REUSEPORT, which
  // would let a second process listen on the console's port beside it.
  http_->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  http_->set_default_headers({{"X-Content-Type-Options", "nosniff"},
                              {"X-Frame-Options", "DENY"},
                              {"Referrer-Policy", "no-referrer"},
                              {"Content-Security-Policy", kContentSecurityPolicy},
                              {"Cache-Control", "no-store"}});
  errno = 0;
  int port = options_.port == 0
                 ? http_->bind_to_any_port(options_.address)
                 : (http_->bind_to_port(options_.address, options_.port) ? options_.port : -1);
  if (port <= 0) {
    *error = errno != 0 ? std::strerror(errno) : "cannot bind";
    return false;
  }
  port_ = static_cast<uint16_t>(port);
  origins_.emplace(options_.address, port_);
  InstallRoutes();
  started_ = true;
  listener_ = std::thread([this] {
    http_->listen_after_bind();
    listener_done_ = true;
  });
  // httplib's stop() does nothing before its accept loop runs, so a Stop
  // right after Start would leave the loop running: wait until it does.
  while (!http_->is_running() && !listener_done_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::string ConsoleServer::BaseUrl() const {
  return origins_ ? origins_->BaseUrl() : std::string();
}

void ConsoleServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(stop_mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  stop_changed_.notify_all();
  if (!started_) return;
  // The streams have their last event (the hub sent it when it closed);
  // give them a moment to write it.
  streams_.EndAll(FormatSseEvent("exit", R"({"ending":true})"));
  streams_.WaitUntilAllReleased(std::chrono::milliseconds(500));
  // Answers the hub gave just before it closed (an exit's "exiting", say)
  // are still being written; let them go out before the connections end.
  {
    std::unique_lock<std::mutex> lock(stop_mutex_);
    stop_changed_.wait_for(lock, std::chrono::seconds(1), [this] { return in_flight_ == 0; });
  }
  http_->stop();
  pool_->StopWaiting();
  // A client still sending its request would hold its thread until its
  // deadline; end every connection now.
  http_->EndConnections();
  if (listener_.joinable()) listener_.join();
}

ConsoleAnswer ConsoleServer::Ask(ConsoleRequest request) {
  ConsoleCall call{std::move(request), {}};
  platform::LResult answered =
      loop_.SendMessage(hub_, kConsoleCallMessage, 0, reinterpret_cast<platform::LParam>(&call));
  if (answered == 0) return {503, R"({"error":"console closing"})"};
  return call.answer;
}

int64_t ConsoleServer::NowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void ConsoleServer::PauseAfterFailure(std::chrono::milliseconds pause) {
  if (options_.failure_pause) {
    options_.failure_pause(pause);
    return;
  }
  std::unique_lock<std::mutex> lock(stop_mutex_);
  stop_changed_.wait_for(lock, pause, [this] { return stopping_; });
}

namespace {
// Whether this worker thread counted the request it serves (a request httplib
// refuses before routing is never counted).
thread_local bool counted_request = false;
}  // namespace

void ConsoleServer::RequestStarted() {
  if (counted_request) return;  // the thread's last request was never written
  std::lock_guard<std::mutex> lock(stop_mutex_);
  ++in_flight_;
  counted_request = true;
}

void ConsoleServer::RequestWritten() {
  if (!counted_request) return;
  counted_request = false;
  std::lock_guard<std::mutex> lock(stop_mutex_);
  --in_flight_;
  stop_changed_.notify_all();
}

void ConsoleServer::InstallRoutes() {
  using httplib::Server;
  http_->set_pre_routing_handler([this](const Request& req, Response& res) {
    RequestStarted();
    // A name that is not the console's own (another site rebound to this
    // address, say) gets nothing.
    if (origins_->IsOwnHost(req.get_header_value("Host")))
      return Server::HandlerResponse::Unhandled;
    res.status = 403;
    res.set_content(R"({"error":"unknown host"})", "application/json");
    return Server::HandlerResponse::Handled;
  });
  // httplib calls its logger once the answer is written.
  http_->set_logger([this](const Request&, const Response&) { RequestWritten(); });
  http_->set_error_handler(Server::HandlerWithResponse([](const Request&, Response& res) {
    if (!res.body.empty()) return Server::HandlerResponse::Unhandled;
    res.set_content(std::string(R"({"error":")") + ErrorText(res.status) + "\"}",
                    "application/json");
    return Server::HandlerResponse::Handled;
  }));
  auto bind = [this](void (ConsoleServer::*route)(const Request&, Response&)) {
    return [this, route](const Request& req, Response& res) { (this->*route)(req, res); };
  };
  http_->Get("/", bind(&ConsoleServer::GetRoot));
  http_->Get("/assets/(.+)", bind(&ConsoleServer::GetAsset));
  http_->Get("/help", bind(&ConsoleServer::GetHelp));
  // The user information window (user_info_routes.cc); its page before
  // /page/..., which would otherwise take it.
  http_->Get("/page/user-info", bind(&ConsoleServer::GetUserInfoPage));
  http_->Get("/api/user-info", bind(&ConsoleServer::GetUserInfoRows));
  http_->Get("/api/user-info/([0-9]+)", bind(&ConsoleServer::GetUserInfoDetail));
  http_->Post("/api/user-info/(watch|kill|placement)", bind(&ConsoleServer::PostUserInfo));
  // The setup pages built so far, before the placeholders of the others.
  http_->Get("/page/(ftp-server|ip-access|logging|messages|users|groups)",
             bind(&ConsoleServer::GetSetupPage));
  http_->Get("/page/([a-z-]+)", bind(&ConsoleServer::GetPage));
  http_->Post("/api/login", bind(&ConsoleServer::PostLogin));
  http_->Post("/api/logout", bind(&ConsoleServer::PostLogout));
  http_->Get("/api/state", bind(&ConsoleServer::GetState));
  http_->Get("/events", bind(&ConsoleServer::GetEvents));
  http_->Post("/api/command", bind(&ConsoleServer::PostCommand));
  http_->Post("/api/exit", bind(&ConsoleServer::PostExit));
  http_->Get("/api/setup/([a-z-]+)", bind(&ConsoleServer::GetSetup));
  http_->Post("/api/setup/([a-z-]+)", bind(&ConsoleServer::PostSetup));
  InstallMetricsRoute(*http_, options_.metrics);
}

}  // namespace tovrik
