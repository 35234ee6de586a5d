#include "accounts/rftps_security.h"

#include "accounts/account_sections.h"
#include "accounts/client_event_record.h"
#include "accounts/query_answers.h"
#include "config/global_settings.h"
#include "platform/clock.h"
#include "platform/files/config_path.h"
#include "tovrik/client_event.h"

namespace tovrik {

namespace {

// Plugins may answer with a path in POSIX form, as the file may.
bool AnswersWithPath(uint32_t kind) {
  return kind == TVRK_LoginMesFile || kind == TVRK_HomeDir || kind == TVRK_SignOnMes ||
         kind == TVRK_SignOffMes;
}

// Only a yes given because nothing was configured leaves the address
// questions open for the plugins.
bool PluginsMayAnswer(const AccountQuery& query) {
  if (query.Result == 0) return true;
  return (query.Code == TVRK_IPAccess || query.Code == TVRK_LogClientIP) && query.ByDefault;
}

}  // namespace

RFTPSSecurity::RFTPSSecurity(std::string config_path, std::unique_ptr<ClientCheckPort> plugins)
    : config_path_(std::move(config_path)),
      file_(IniFile::ForPath(config_path_)),
      plugins_(std::move(plugins)) {
  ReloadLists();
  SetAccountQueryHandler([this](AccountQuery& query) { Answer(query); });
}

RFTPSSecurity::~RFTPSSecurity() {
  SetAccountQueryHandler(nullptr);
}

void RFTPSSecurity::ReloadLists() {
  if (plugins_) plugins_->Reload();
  lists_ = LoadSecurityLists(file_);
  reload_ = false;
}

// A client that came in on IP home N reads "USER=<name>@<N>" instead of
// "USER=<name>" when that section has any key.
LookupContext RFTPSSecurity::ContextFor(const AccountQuery& query) {
  const std::string_view user(query.UserName, ::strnlen(query.UserName, sizeof query.UserName));
  const bool anonymous = IsAnonymousUser(user);
  std::string section = UserSection(user);
  if (!user.empty()) {
    if (std::optional<int> home = IpHomeNumber(lists_, query.HostIp)) {
      std::string suffixed = section + "@" + std::to_string(*home);
      if (!file_.KeyNames(suffixed).empty())
        return LookupContext(file_, std::move(suffixed), anonymous, true);
    }
  }
  return LookupContext(file_, std::move(section), anonymous, false);
}

void RFTPSSecurity::AnswerBuiltIn(AccountQuery& query, LookupContext& account) {
  const QueryKindRow* row = FindQueryKind(query.Code);
  if (row == nullptr || row->answer == nullptr) return;
  const GlobalSettings& settings = ProcessGlobalSettings();
  QueryEnv env{query,
               account,
               lists_,
               {settings.encrypt_passwords, settings.check_anon_pass, lists_.passphrase_key,
                settings.yescrypt_passwords()},
               path_rules_,
               message_files_,
               platform::ProcessClock().WallTime()};
  row->answer(env, row->key);
}

void RFTPSSecurity::AskPlugins(AccountQuery& query) {
  TovrikClientEvent event = MakeClientEvent(query);
  if (!plugins_->Ask(event)) return;
  TakeClientAnswer(event, &query);
  if (AnswersWithPath(query.Code) && query.Result != 0)
    query.SetAux(platform::ConfigPathToWindows(std::string(query.AuxText())));
}

void RFTPSSecurity::Answer(AccountQuery& query) {
  if (reload_) ReloadLists();
  query.Result = 0;
  query.ByDefault = 0;
  LookupContext account = ContextFor(query);
  AnswerBuiltIn(query, account);
  if (plugins_ && !plugins_->empty() && PluginsMayAnswer(query)) AskPlugins(query);
}

}  // namespace tovrik
