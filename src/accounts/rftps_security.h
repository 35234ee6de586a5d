// RFTPSSecurity: the account store. It answers every account question
// (AccountQuery, account_query.h) from the configuration file at the moment
// it is asked, reading account keys with inheritance (LookupContext), and
// lets the client-check plugins answer what the file does not.
//
// Creating the store loads its lists and the plugins and installs it as the
// answerer of HandleAccountQuery; destroying it uninstalls it, so that the
// security-off fallback answers again. The path-rule and sign-on/sign-off
// questions are answered by other modules, which the application wires in
// with SetPathRuleAnswerer and SetMessageFileChooser; until then those
// questions get no built-in answer.
//
// Ownership: the application owns the one store while security is on (there
// is never a second one: destroying a store uninstalls whatever answerer is
// installed); the store owns its plugin set. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "accounts/account_query.h"
#include "accounts/client_check_port.h"
#include "accounts/query_env.h"
#include "accounts/security_lists.h"

namespace tovrik {

class RFTPSSecurity {
 public:
  // `plugins` may be null (no client-check plugins at all).
  RFTPSSecurity(std::string config_path, std::unique_ptr<ClientCheckPort> plugins);
  ~RFTPSSecurity();
  RFTPSSecurity(const RFTPSSecurity&) = delete;
  RFTPSSecurity& operator=(const RFTPSSecurity&) = delete;

  // The answer to `query`, in place: what HandleAccountQuery runs.
  void Answer(AccountQuery& query);

  // Marks the cached lists stale: the next query reloads them first. For the
  // setup dialogs, the log setup and the reload request.
  void RequestListReload() { reload_ = true; }
  // Unloads and loads the plugins and reads the lists again.
  void ReloadLists();

  void SetPathRuleAnswerer(PathRuleAnswerer answerer) { path_rules_ = std::move(answerer); }
  void SetMessageFileChooser(MessageFileChooser chooser) { message_files_ = std::move(chooser); }

  const SecurityLists& lists() const { return lists_; }
  const std::string& config_path() const { return config_path_; }

 private:
  LookupContext ContextFor(const AccountQuery& query);
  void AnswerBuiltIn(AccountQuery& query, LookupContext& account);
  void AskPlugins(AccountQuery& query);

  std::string config_path_;
  IniFile& file_;  // the process-wide one of config_path_, kept for the process
  std::unique_ptr<ClientCheckPort> plugins_;
  SecurityLists lists_;
  bool reload_ = false;
  PathRuleAnswerer path_rules_;
  MessageFileChooser message_files_;
};

}  // namespace tovrik
