// ConsoleServer's routes of the user information window: its page, the
// rows, the selected session's details, and the writes (watch, kill,
// placement). Each is answered on the main thread by the hub's
// UserInfoService.

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "console/web/console_server.h"
#include "console/web/embedded_files.h"

namespace tovrik {

namespace {

constexpr char kJson[] = "application/json";

// Passes the main thread's answer through as it stands: its status, and its body labelled as JSON.
void Send(httplib::Response& res, const ConsoleAnswer& answer) {
  res.status = answer.status;
  res.set_content(answer.body, kJson);
}

void SendError(httplib::Response& res, int status, const char* text) {
  res.status = status;
  // nlohmann::json builds the body, so the text comes out as a proper JSON string: {"error":"not
  // found"}.
  res.set_content(nlohmann::json{{"error", text}}.dump(), kJson);
}

// A session number from the path; 0 when it is not one.
uint32_t SessionNumber(const std::string& text) {
  // UINT32_MAX has ten digits, so longer text is refused at once. strtoull stops at the first
  // non-digit, so "12ab" gives 12 and "abc" gives 0. Values past UINT32_MAX, such as "9999999999"
  // or "-1" (which wraps to the largest value), give 0 too.
  if (text.empty() || text.size() > 10) return 0;
  unsigned long long n = std::strtoull(text.c_str(), nullptr, 10);
  return n > UINT32_MAX ? 0 : static_cast<uint32_t>(n);
}

}  // namespace

void ConsoleServer::GetUserInfoPage(const Request& req, Response& res) {
  // A browser without a login is redirected to the main window with 303, while the JSON routes
  // below answer 401.
  if (!SessionOf(req)) {
    res.status = 303;
    res.set_header("Location", "/");
    return;
  }
  const EmbeddedFile* file = FindEmbeddedFile(ConsoleAssets(), "userinfo.html");
  if (file == nullptr) {
    SendError(res, 404, "not found");
    return;
  }
  res.set_content(std::string(file->data), std::string(file->mime).c_str());
}

void ConsoleServer::GetUserInfoRows(const Request& req, Response& res) {
  if (!SessionOf(req)) {
    SendError(res, 401, "login required");
    return;
  }
  ConsoleRequest ask;
  ask.kind = ConsoleRequest::Kind::kUserInfo;
  // The rows need no further fields; the op alone selects this request.
  ask.op = "rows";
  Send(res, Ask(std::move(ask)));
}

void ConsoleServer::GetUserInfoDetail(const Request& req, Response& res) {
  if (!SessionOf(req)) {
    SendError(res, 401, "login required");
    return;
  }
  ConsoleRequest ask;
  ask.kind = ConsoleRequest::Kind::kUserInfo;
  ask.op = "detail";
  // A path segment that is not a number gives session 0, which is passed on as it stands.
  ask.session = SessionNumber(req.matches[1].str());
  Send(res, Ask(std::move(ask)));
}

void ConsoleServer::PostUserInfo(const Request& req, Response& res) {
  ConsoleSession session;
  // When no body comes back, this handler returns and leaves the response as WriteSessionBody left
  // it.
  std::optional<nlohmann::json> body = WriteSessionBody(req, res, &session);
  if (!body) return;
  ConsoleRequest ask;
  ask.kind = ConsoleRequest::Kind::kUserInfo;
  // The op is taken from the captured path segment as it stands.
  ask.op = req.matches[1].str();
  auto number = body->find("session");
  // "session" is copied out only when it is an unsigned integer that fits in 32 bits. Otherwise
  // ask.session keeps its default, while the whole body still goes on in ask.body.
  if (number != body->end() && number->is_number_unsigned() &&
      number->get<uint64_t>() <= UINT32_MAX)
    ask.session = static_cast<uint32_t>(number->get<uint64_t>());
  ask.body = body->dump();
  ask.csrf = session.csrf;
  Send(res, Ask(std::move(ask)));
}

}  // namespace tovrik
