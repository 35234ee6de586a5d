#include "console/setup/setup_pages.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "config/ini_file.h"
#include "console/setup/setup_form.h"

namespace tovrik {

using nlohmann::json;

SetupPages::SetupPages(std::string config_path, SetupEffects effects)
    : config_path_(std::move(config_path)), effects_(std::move(effects)) {}

bool SetupPages::IsSetupPage(std::string_view name) {
  return name == "ftp-server" || name == "ip-access" || name == "logging" || name == "messages" ||
         name == "users" || name == "groups";
}

ConsoleAnswer SetupPages::Handle(const ConsoleRequest& request) {
  if (!IsSetupPage(request.page)) return SetupJson(404, {{"error", "no such setup page"}});
  if (config_path_.empty()) {
    return SetupJson(409, {{"error", "there is no configuration file to edit"}});
  }
  IniFile& file = IniFile::ForPath(config_path_);
  if (request.page == "users" || request.page == "groups") return HandleAccounts(file, request);
  bool server = request.page == "ftp-server";
  bool logging = request.page == "logging";
  bool messages = request.page == "messages";
  if (!request.write) {
    if (logging) return SetupJson(200, logging_page::Load(file));
    if (messages) return SetupJson(200, messages_page::Load(*file.Snapshot()));
    std::shared_ptr<const IniDocument> doc = file.Snapshot();
    return SetupJson(200, server ? server_page::Load(*doc) : ip_access_page::Load(*doc));
  }
  json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    return SetupJson(400, {{"error", "malformed JSON"}});
  }
  if (server) return server_page::Save(file, body, effects_.server);
  if (logging) return logging_page::Save(file, body, effects_.logging);
  if (messages) return messages_page::Save(file, body, effects_.messages);
  return ip_access_page::Save(file, body, effects_.ip_access);
}

ConsoleAnswer SetupPages::HandleAccounts(IniFile& file, const ConsoleRequest& request) {
  accounts_page::Kind kind =
      request.page == "users" ? accounts_page::Kind::kUsers : accounts_page::Kind::kGroups;
  if (!request.write) {
    std::shared_ptr<const IniDocument> doc = file.Snapshot();
    AccountPasswordSettings passwords = effects_.accounts.password_settings
                                            ? effects_.accounts.password_settings()
                                            : accounts_page::PasswordSettingsOf(*doc);
    return SetupJson(200, accounts_page::Load(*doc, kind, passwords));
  }
  json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    return SetupJson(400, {{"error", "malformed JSON"}});
  }
  return accounts_page::Save(file, body, kind, effects_.accounts);
}

}  // namespace tovrik
