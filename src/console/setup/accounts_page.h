// The Users (command 303) and Groups (304) setup pages: the account
// sections USER=<name> (with the default account, the anonymous account and
// the per-IP-home sections USER=<name>@<N>) and GROUP=<name>; list, add,
// rename, copy and delete them, and edit the keys of one at a time.
//
// A save of an account writes only the keys whose value changed: an empty
// field deletes its key, so the account inherits it again (from its group,
// then the default account). A new password is stored as the running
// server checks it (crypt(3) or yescrypt when EncryptPasswords is on, the
// encoded pass phrase for a one-time-password account, whose SKEYValues is
// then deleted so that the next challenge starts a new chain); a stored
// password is never sent to the page. The path rules Access<n> and the
// address rules IP<n> are written in the order given, renumbered from 1.
//
// A save, rename, copy or delete is refused when a key the page edits in
// that account changed on disk since the page was loaded. The keys the
// server writes itself (SKEYValues, RatiosCredit, the used part of
// QuotaMaxCurrent, Password after SITE PSWD) do not block it. Renaming a
// group rewrites the Group key of its members; renaming a user renames its
// per-IP-home sections with it. Every write goes through the atomic INI
// writer, so comments and unknown keys stay.
//
// Main thread (it reads and writes the configuration file).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "config/ini_file.h"
#include "console/console_request.h"

namespace tovrik {

// How the running server stores and checks passwords.
struct AccountPasswordSettings {
  bool encrypted = true;  // GLOBAL EncryptPasswords
  bool yescrypt = false;  // GLOBAL PasswordHash=YESCRYPT
  std::string passphrase_key;
};

struct AccountsPageEffects {
  // The account store reads its lists again and the directory cache is
  // emptied (listings depend on the accounts' rules).
  std::function<void()> accounts_changed;
  // The server's password settings; unset: those of the file.
  std::function<AccountPasswordSettings()> password_settings;
  // Seconds since 1970, for a new one-time-password chain; unset: the
  // process clock.
  std::function<int64_t()> now;
};

namespace accounts_page {

enum class Kind : uint8_t { kUsers, kGroups };

// {"page", "kind", "accounts": [{"name", "section", "role", "home",
// "present", "values", "inherited", "access", "access_inherited", "ip",
// "ip_inherited", "password", "otp", "credit", "quota_used", "base"}],
// "groups", "homes", "defaults", "passwords": {"encrypted", "yescrypt"}}.
nlohmann::json Load(const IniDocument& doc, Kind kind, const AccountPasswordSettings& passwords);

// Body {"action": "save" | "rename" | "copy" | "delete", "account": name,
// "to": new name (rename, copy), "create": true for a new account (save),
// "values": {...} (save), "base": the account's base as loaded}: 200
// {"ok": true, "account": name}, 409 when a key changed on disk or a name is
// taken, 422 naming the first field that cannot be stored.
ConsoleAnswer Save(IniFile& file, const nlohmann::json& body, Kind kind,
                   const AccountsPageEffects& effects);

AccountPasswordSettings PasswordSettingsOf(const IniDocument& doc);

}  // namespace accounts_page

}  // namespace tovrik
