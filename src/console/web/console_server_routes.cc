// ConsoleServer's routes: the page, the help and placeholder pages, the
// login, the JSON API and the event stream.

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <cstdint>

#include "console/main_menu.h"
#include "console/web/console_server.h"
#include "console/web/embedded_files.h"
#include "console/web/markdown_html.h"
#include "console/web/password_hash.h"
#include "console/web/placeholder_page.h"

namespace tovrik {

namespace {

using nlohmann::json;

constexpr char kJson[] = "application/json";
constexpr char kHtml[] = "text/html; charset=utf-8";

void SendJson(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  res.set_content(body, kJson);
}

void SendError(httplib::Response& res, int status, const char* text) {
  SendJson(res, status, json{{"error", text}}.dump());
}

void SendAnswer(httplib::Response& res, const ConsoleAnswer& answer) {
  SendJson(res, answer.status, answer.body);
}

// The body as a JSON object; none when it does not parse as one.
std::optional<json> JsonObject(const std::string& body) {
  json value = json::parse(body, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  return value;
}

// A page of the console's own that is not an asset.
void SendFallbackPage(httplib::Response& res, const char* title, const char* text) {
  res.set_content(std::string("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                              "<title>") +
                      title + "</title></head><body><h1>" + title + "</h1><p>" + text +
                      "</p></body></html>\n",
                  kHtml);
}

bool SendAsset(httplib::Response& res, std::string_view path) {
  const EmbeddedFile* file = FindEmbeddedFile(ConsoleAssets(), path);
  if (file == nullptr) return false;
  res.set_content(std::string(file->data), std::string(file->mime).c_str());
  return true;
}

void SendLoginPage(httplib::Response& res, int status) {
  res.status = status;
  if (!SendAsset(res, "login.html")) {
    SendFallbackPage(res, "Tovrik", "Log in with the password or the start-up link.");
  }
}

// An integer within int; none for anything else (100.0, "100", 2^32 + 100).
std::optional<int> IntOf(const json& value) {
  if (value.is_number_unsigned()) {
    uint64_t v = value.get<uint64_t>();
    if (v <= static_cast<uint64_t>(INT32_MAX)) return static_cast<int>(v);
    return std::nullopt;
  }
  if (value.is_number_integer()) {
    int64_t v = value.get<int64_t>();
    if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<int>(v);
  }
  return std::nullopt;
}

void SeeOther(httplib::Response& res, const char* where) {
  res.status = 303;
  res.set_header("Location", where);
}

}  // namespace

// ---- Sessions and checks ----

std::optional<ConsoleSession> ConsoleServer::SessionOf(const Request& req) {
  const std::string cookies = req.get_header_value("Cookie");
  std::optional<std::string_view> id = CookieValue(cookies, kSessionCookieName);
  if (!id || id->empty()) return std::nullopt;
  return auth_.FindSession(*id, NowMs());
}

std::optional<json> ConsoleServer::WriteSessionBody(const Request& req, Response& res,
                                                    ConsoleSession* session) {
  std::optional<ConsoleSession> writer = WriteSession(req, res);
  if (!writer) return std::nullopt;
  std::optional<json> body = JsonObject(req.body);
  if (!body) {
    SendError(res, 400, "malformed JSON");
    return std::nullopt;
  }
  *session = std::move(*writer);
  return body;
}

std::optional<ConsoleSession> ConsoleServer::WriteSession(const Request& req, Response& res) {
  std::optional<ConsoleSession> session = SessionOf(req);
  if (!session) {
    SendError(res, 401, "login required");
    return std::nullopt;
  }
  if (!ConstantTimeEquals(req.get_header_value("X-CSRF-Token"), session->csrf)) {
    SendError(res, 403, "missing or wrong CSRF token");
    return std::nullopt;
  }
  if (req.has_header("Origin") && !origins_->IsOwnOrigin(req.get_header_value("Origin"))) {
    SendError(res, 403, "cross-origin request");
    return std::nullopt;
  }
  return session;
}

bool ConsoleServer::LoginSlot() {
  if (logins_in_progress_.fetch_add(1) < kMaxLoginAttempts) return true;
  logins_in_progress_.fetch_sub(1);
  return false;
}

void ConsoleServer::LoginDone() {
  logins_in_progress_.fetch_sub(1);
}

// Logs the attempt and, for a good one, opens a session and sets its
// cookie; a wrong one is held back by its pause. Returns `good`.
bool ConsoleServer::FinishLogin(const Request& req, Response& res, bool good) {
  ConsoleRequest log;
  log.kind = ConsoleRequest::Kind::kLoginResult;
  log.ok = good;
  log.peer = req.remote_addr;
  Ask(std::move(log));
  if (!good) {
    PauseAfterFailure(std::chrono::milliseconds(auth_.RecordFailure(req.remote_addr, NowMs())));
    return false;
  }
  auth_.RecordSuccess(req.remote_addr);
  ConsoleSession session = auth_.OpenSession(NowMs());
  res.set_header("Set-Cookie", SessionCookie(session.id));
  return true;
}

// ---- Pages ----

void ConsoleServer::GetRoot(const Request& req, Response& res) {
  if (req.has_param("token")) {
    if (!LoginSlot()) {
      SendLoginPage(res, 429);
      return;
    }
    bool good = FinishLogin(req, res, auth_.CheckToken(req.get_param_value("token")));
    LoginDone();
    if (good) {
      SeeOther(res, "/");
    } else {
      SendLoginPage(res, 401);
    }
    return;
  }
  if (!SessionOf(req)) {
    SendLoginPage(res, 200);
    return;
  }
  if (!SendAsset(res, "index.html")) {
    SendFallbackPage(res, "Tovrik", "The console page is missing from this build.");
  }
}

void ConsoleServer::GetAsset(const Request& req, Response& res) {
  if (!SendAsset(res, req.matches[1].str())) {
    SendError(res, 404, "not found");
    return;
  }
  res.set_header("Cache-Control", "no-cache");
}

void ConsoleServer::GetHelp(const Request& req, Response& res) {
  if (!SessionOf(req)) {
    SeeOther(res, "/");
    return;
  }
  static const std::string page = HelpPageHtml(HelpDocuments());
  res.set_content(page, kHtml);
}

void ConsoleServer::GetPage(const Request& req, Response& res) {
  if (!SessionOf(req)) {
    SeeOther(res, "/");
    return;
  }
  const char* title = PageTitle(req.matches[1].str());
  if (title == nullptr) {
    SendError(res, 404, "not found");
    return;
  }
  res.set_content(PlaceholderPageHtml(title), kHtml);
}

// ---- Login ----

void ConsoleServer::PostLogin(const Request& req, Response& res) {
  // A login form of another site must not log a browser in here.
  if (!origins_->IsOwnOrigin(req.get_header_value("Origin"))) {
    SendError(res, 403, "cross-origin request");
    return;
  }
  std::optional<json> body = JsonObject(req.body);
  if (!body) {
    SendError(res, 400, "malformed JSON");
    return;
  }
  auto password = body->find("password");
  auto token = body->find("token");
  bool has_password = password != body->end() && password->is_string();
  bool has_token = token != body->end() && token->is_string();
  if (!has_password && !has_token) {
    SendError(res, 400, "password or token required");
    return;
  }
  if (!LoginSlot()) {
    SendError(res, 429, "too many login attempts");
    return;
  }
  bool good = has_password ? auth_.CheckPassword(password->get_ref<const std::string&>())
                           : auth_.CheckToken(token->get_ref<const std::string&>());
  good = FinishLogin(req, res, good);
  LoginDone();
  if (good) {
    SendJson(res, 200, R"({"ok":true})");
  } else {
    SendError(res, 401, "wrong password");
  }
}

void ConsoleServer::PostLogout(const Request& req, Response& res) {
  std::optional<ConsoleSession> session = WriteSession(req, res);
  if (!session) return;
  auth_.EndSession(session->id);
  res.set_header("Set-Cookie", ClearedSessionCookie());
  SendJson(res, 200, R"({"ok":true})");
}

// ---- API ----

void ConsoleServer::GetState(const Request& req, Response& res) {
  std::optional<ConsoleSession> session = SessionOf(req);
  if (!session) {
    SendError(res, 401, "login required");
    return;
  }
  ConsoleRequest ask;
  ask.kind = ConsoleRequest::Kind::kState;
  ask.csrf = session->csrf;
  SendAnswer(res, Ask(std::move(ask)));
}

void ConsoleServer::GetEvents(const Request& req, Response& res) {
  std::optional<ConsoleSession> session = SessionOf(req);
  if (!session) {
    SendError(res, 401, "login required");
    return;
  }
  std::optional<EventStreams::StreamId> id = streams_.Open(session->csrf);
  if (!id) {
    SendError(res, 429, "too many event streams");
    return;
  }
  ConsoleRequest start;
  start.kind = ConsoleRequest::Kind::kStartStream;
  start.stream = *id;
  ConsoleAnswer answer = Ask(std::move(start));
  if (answer.status != 200) {
    streams_.Release(*id);
    SendAnswer(res, answer);
    return;
  }
  res.set_header("X-Accel-Buffering", "no");
  EventStreams::StreamId stream = *id;
  res.set_chunked_content_provider(
      "text/event-stream",
      [this, stream](size_t, httplib::DataSink& sink) {
        EventStreams::Batch batch = streams_.Take(stream, options_.ping_interval);
        if (!batch.text.empty() && !sink.write(batch.text.data(), batch.text.size())) {
          return false;
        }
        if (batch.ended) {
          sink.done();
          return true;
        }
        // Nothing for a while: a comment keeps proxies from closing the stream
        // and finds out whether the client is still there.
        static constexpr char kPing[] = ": ping\n\n";
        return !batch.text.empty() || sink.write(kPing, sizeof kPing - 1);
      },
      [this, stream](bool) { streams_.Release(stream); });
}

void ConsoleServer::PostCommand(const Request& req, Response& res) {
  ConsoleSession session;
  std::optional<json> body = WriteSessionBody(req, res, &session);
  if (!body) return;
  auto field = body->find("id");
  std::optional<int> id = field == body->end() ? std::nullopt : IntOf(*field);
  if (!id || !IsKnownCommand(*id)) {
    SendError(res, 400, "unknown command");
    return;
  }
  ConsoleRequest ask;
  ask.kind = ConsoleRequest::Kind::kCommand;
  ask.command = *id;
  ask.csrf = session.csrf;
  SendAnswer(res, Ask(std::move(ask)));
}

void ConsoleServer::PostExit(const Request& req, Response& res) {
  ConsoleSession session;
  std::optional<json> body = WriteSessionBody(req, res, &session);
  if (!body) return;
  auto ok = body->find("ok");
  auto wait = body->find("wait");
  if (ok == body->end() || !ok->is_boolean() || (wait != body->end() && !wait->is_boolean())) {
    SendError(res, 400, "ok and wait must be true or false");
    return;
  }
  ConsoleRequest ask;
  ask.kind = ConsoleRequest::Kind::kExitAnswer;
  ask.ok = ok->get<bool>();
  ask.wait = wait != body->end() && wait->get<bool>();
  ask.csrf = session.csrf;
  SendAnswer(res, Ask(std::move(ask)));
}

}  // namespace tovrik
