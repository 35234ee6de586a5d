// ConsoleServer's setup routes: the setup page itself (/page/<name> for the
// pages built so far) and its JSON interface, GET and POST
// /api/setup/<name>, answered on the main thread by the setup pages.

#include <httplib.h>

#include "console/main_menu.h"
#include "console/setup/setup_pages.h"
#include "console/web/console_server.h"
#include "console/web/embedded_files.h"

namespace tovrik {

void ConsoleServer::GetSetupPage(const Request& req, Response& res) {
  if (!SessionOf(req)) {
    res.status = 303;
    res.set_header("Location", "/");
    return;
  }
  const EmbeddedFile* file = FindEmbeddedFile(ConsoleAssets(), "setup.html");
  if (file == nullptr) {
    res.status = 404;
    res.set_content(R"({"error":"not found"})", "application/json");
    return;
  }
  // The page's own title, so that the tab and the heading name it before
  // its script has run.
  std::string html(file->data);
  std::string title = PageTitle(req.matches[1].str());
  for (std::string_view generic : {"Tovrik - Setup<", "\">Setup<"}) {
    size_t at = html.find(generic);
    if (at != std::string::npos) html.replace(at + generic.size() - 6, 5, title);
  }
  res.set_content(html, std::string(file->mime).c_str());
}

void ConsoleServer::SetupRequest(const Request& req, Response& res, bool write) {
  ConsoleRequest ask;
  ask.kind = ConsoleRequest::Kind::kSetup;
  ask.page = req.matches[1].str();
  ask.write = write;
  if (write) {
    std::optional<ConsoleSession> session = WriteSession(req, res);
    if (!session) return;
    ask.csrf = session->csrf;
    ask.body = req.body;
  } else if (!SessionOf(req)) {
    res.status = 401;
    res.set_content(R"({"error":"login required"})", "application/json");
    return;
  }
  ConsoleAnswer answer = Ask(std::move(ask));
  res.status = answer.status;
  res.set_content(answer.body, "application/json");
}

void ConsoleServer::GetSetup(const Request& req, Response& res) {
  SetupRequest(req, res, false);
}

void ConsoleServer::PostSetup(const Request& req, Response& res) {
  SetupRequest(req, res, true);
}

}  // namespace tovrik
