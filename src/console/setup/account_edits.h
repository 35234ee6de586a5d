// What the Users and Groups pages share between loading, saving and the
// operations on whole accounts: the section of a name, the check of a new
// name, the keys a page edits in one account (its "base" and the refusal
// of a save when one of them changed on disk), and the operations rename,
// copy and delete as INI edits.
//
// Pure functions over a parsed file; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ini_document.h"
#include "console/setup/accounts_page.h"

namespace tovrik {

// "USER=<name>" or "GROUP=<name>".
std::string AccountSection(accounts_page::Kind kind, std::string_view name);

// Why `name` cannot name a new account of the page; empty when it can. A
// user name may end in "@<N>" (a per-IP-home section); it is at most 49
// characters before that, a group name at most 99.
std::string AccountNameProblem(accounts_page::Kind kind, std::string_view name);

// The raw values of the keys the page edits in `section`, as SetupBase
// gives them, plus the maximum of QuotaMaxCurrent (its used part is the
// server's).
nlohmann::json AccountBase(const IniDocument& doc, std::string_view section);

// The names of those keys whose value differs from `base`.
std::vector<std::string> AccountChangedSince(const IniDocument& doc, std::string_view section,
                                             const nlohmann::json& base);

// The sections "USER=<name>@<N>" of a user, in file order.
std::vector<std::string> HomeSectionsOf(const IniDocument& doc, std::string_view user);

// Rename `from` to `to` (both names without the "USER="/"GROUP=" prefix).
// A user takes its per-IP-home sections along; a group's members get the
// new name in their `Group` key.
std::vector<IniEdit> RenameAccountEdits(const IniDocument& doc, accounts_page::Kind kind,
                                        std::string_view from, std::string_view to);

// A new account `to` with the keys of `from`, without the state the server
// keeps for one account: no SKEYValues, no RatiosCredit, and the used part
// of QuotaMaxCurrent set to 0.
std::vector<IniEdit> CopyAccountEdits(const IniDocument& doc, accounts_page::Kind kind,
                                      std::string_view from, std::string_view to);

}  // namespace tovrik
