// What a built-in answer of the account store works with: the query, the
// account it is about, the store's cached lists, the password settings and
// the answerers other modules lend the store.
//
// Lives for one query on the main thread.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "accounts/account_query.h"
#include "accounts/lookup_context.h"
#include "accounts/security_lists.h"

namespace tovrik {

// Answers a path query (the kinds TVRK_WriteFile ... TVRK_CreateDir and
// TVRK_AppendFile) from the access rules of the context's account, setting
// Result; Aux holds the physical path.
using PathRuleAnswerer = std::function<void(AccountQuery& query, const LookupContext& account)>;

enum class MessageFileKind { kSignOn, kSignOff };
// The sign-on or sign-off message file for a server address; nothing when
// none is configured for it.
using MessageFileChooser =
    std::function<std::optional<std::string>(MessageFileKind kind, uint32_t host_ip)>;

struct PasswordSettings {
  bool encrypted = true;         // GLOBAL EncryptPasswords
  bool check_anon_pass = false;  // GLOBAL CheckAnonPass
  std::string_view passphrase_key;
  bool yescrypt = false;  // GLOBAL PasswordHash=YESCRYPT: new passwords as yescrypt
};

struct QueryEnv {
  AccountQuery& query;
  LookupContext& account;
  const SecurityLists& lists;
  PasswordSettings passwords;
  const PathRuleAnswerer& path_rules;
  const MessageFileChooser& message_files;
  std::time_t now;
};

}  // namespace tovrik
