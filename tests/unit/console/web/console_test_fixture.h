// A web console on a real loopback port around a real main window and log,
// for the tests that speak HTTP to it. The test thread is the main thread:
// it runs the event loop while a client thread makes the request, so every
// answer comes from the hub on the loop, as in the server.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/config_test_util.h"
#include "config/ini_file.h"
#include "console/rftps_window.h"
#include "console/web_console.h"
#include "log/log_message.h"
#include "log/rftps_logger.h"
#include "server/server_state.h"

namespace tovrik::testing {

using nlohmann::json;

class WebConsoleFixture : public ::testing::Test {
 protected:
  WebConsoleFixture() {
    ResetServerState();
    WriteText(config, "[GLOBAL]\nLogfile=" + tmp.File("ftp.log") + "\n");
    logger.LoadLogSettings(IniFile::ForPath(config));
    window.SetLogger(&logger);
    SetLogSink([this](int type, const std::string& text) { logger.LogMessage(type, text); });
  }
  ~WebConsoleFixture() override {
    console.reset();
    SetLogSink(nullptr);
    window.SetLogger(nullptr);
    ResetServerState();
  }

  static void ResetServerState() {
    Server().online = true;
    Server().exit_pending = false;
    Server().counters.sessions = 0;
  }

  // Starts the console on a port the system chooses.
  void Start(const std::string& password_hash = "") {
    ConsoleHub::Actions actions;
    actions.exit_flags = [this] { return exit_flags; };
    actions.exit = [this] { ++exits; };
    console = std::make_unique<WebConsole>(window, actions);
    ConsoleServerOptions options;
    options.ping_interval = std::chrono::milliseconds(50);
    options.request_deadline = request_deadline;
    options.failure_pause = [this](std::chrono::milliseconds pause) {
      std::lock_guard<std::mutex> lock(pause_mutex);
      pauses.push_back(pause.count());
    };
    ASSERT_TRUE(console->Start({"127.0.0.1", 0, password_hash}, options));
  }

  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(console->port()); }

  // Runs `request` on a client thread while this thread runs the loop.
  template <typename F>
  auto Run(F request) {
    std::optional<decltype(request())> result;
    std::atomic<bool> done{false};
    std::thread client([&] {
      result.emplace(request());
      done = true;
      window.loop().Wake();
    });
    while (!done) window.loop().RunOnce(20);
    client.join();
    return std::move(*result);
  }

  httplib::Result Get(const std::string& path, httplib::Headers headers = {}) {
    return Run([&] {
      httplib::Client client("127.0.0.1", console->port());
      return client.Get(path.c_str(), headers);
    });
  }

  httplib::Result Post(const std::string& path, const std::string& body,
                       httplib::Headers headers = {}) {
    return Run([&] {
      httplib::Client client("127.0.0.1", console->port());
      return client.Post(path.c_str(), headers, body, "application/json");
    });
  }

  // Logs in with the start-up token; returns the session cookie's value.
  std::string Login() {
    httplib::Result res = Get("/?token=" + console->token());
    EXPECT_EQ(303, res->status);
    std::string cookie = res->get_header_value("Set-Cookie");
    return cookie.substr(0, cookie.find(';'));
  }

  httplib::Headers Session(const std::string& cookie) { return {{"Cookie", cookie}}; }

  // A connection that sends the start of a request and then nothing.
  int SlowClient() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(console->port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address));
    const std::string start = "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    EXPECT_EQ(static_cast<ssize_t>(start.size()), ::send(fd, start.data(), start.size(), 0));
    return fd;
  }
  // What the server sent on `fd` until it closed the connection (waits for
  // that).
  static std::string ReadUntilClosed(int fd) {
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) text.append(buffer, n);
    ::close(fd);
    return text;
  }

  json State(const std::string& cookie) {
    httplib::Result res = Get("/api/state", Session(cookie));
    EXPECT_EQ(200, res->status);
    return json::parse(res->body);
  }

  // A state-changing POST as the page makes it: cookie, CSRF token, Origin.
  httplib::Result Command(const std::string& cookie, int id) {
    return Post("/api/command", json{{"id", id}}.dump(), Writer(cookie));
  }

  httplib::Headers Writer(const std::string& cookie) {
    std::string csrf = State(cookie)["csrf"];
    return {{"Cookie", cookie}, {"X-CSRF-Token", csrf}, {"Origin", Origin()}};
  }

  std::vector<int64_t> Pauses() {
    std::lock_guard<std::mutex> lock(pause_mutex);
    return pauses;
  }

  TempDir tmp;
  const std::string config = tmp.File("TOVRIK.INI");
  platform::EventLoop loop;
  RFTPSWindow window{loop};
  RFTPSLogger logger{RFTPSLogger::Options{false}};
  std::unique_ptr<WebConsole> console;
  std::chrono::milliseconds request_deadline{10000};
  ExitAskingFlags exit_flags;
  int exits = 0;
  std::mutex pause_mutex;
  std::vector<int64_t> pauses;
};

// Reads an event stream on its own thread; the test thread runs the loop
// while it waits for text to arrive.
class StreamReader {
 public:
  StreamReader(uint16_t port, std::string cookie) {
    thread_ = std::thread([this, port, cookie] {
      httplib::Client client("127.0.0.1", port);
      httplib::Result res = client.Get(
          "/events", {{"Cookie", cookie}},
          [this](const httplib::Response& response) {
            std::lock_guard<std::mutex> lock(mutex_);
            status_ = response.status;
            return true;
          },
          [this](const char* data, size_t length) {
            std::lock_guard<std::mutex> lock(mutex_);
            text_.append(data, length);
            return !stop_;
          });
      std::lock_guard<std::mutex> lock(mutex_);
      if (res && status_ == 0) status_ = res->status;
      finished_ = true;
    });
  }
  ~StreamReader() { Stop(); }

  // Runs `loop` until the stream's text holds `what` (or it ended).
  bool WaitFor(platform::EventLoop& loop, const std::string& what) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (text_.find(what) != std::string::npos) return true;
        if (finished_) return false;
      }
      loop.RunOnce(10);
    }
    return false;
  }
  bool WaitUntilFinished(platform::EventLoop& loop) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (finished()) return true;
      loop.RunOnce(10);
    }
    return false;
  }
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    if (thread_.joinable()) thread_.join();
  }
  int status() {
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
  }
  bool finished() {
    std::lock_guard<std::mutex> lock(mutex_);
    return finished_;
  }
  std::string text() {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }

 private:
  std::mutex mutex_;
  std::string text_;
  int status_ = 0;
  bool stop_ = false;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace tovrik::testing
