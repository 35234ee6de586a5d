// The answer to the account store's path queries (TVRK_WriteFile ...
// TVRK_CreateDir and TVRK_AppendFile): the Access<n> rules are tried in
// order and the first one that applies decides (access_rule.h); when none
// applies the query is denied.
//
// Rules are inherited list by list, never key by key: the account's own
// section first (the IP-home section when that one is in use), then its
// group's, then USER=** Default **; an anonymous account has only its own.
// The walk moves to the next list only when no rule of a list applied, which
// is the same as walking the lists one after the other as one sequence.
//
// Main thread (the account store's thread); reads the file system only to
// see whether a listed entry is a directory.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/account_query.h"
#include "accounts/lookup_context.h"
#include "config/ini_document.h"

namespace tovrik {

// Kinds 5 to 12 and 35.
bool IsPathRuleKind(uint32_t kind);

enum class PathRuleAnswer {
  kNoRule,   // no rule applied: denied, and the client-check plugins may answer
  kGranted,  // a rule applied and grants the kind
  kDenied,   // a rule applied and does not grant it
};

// Answers `query` (a path kind; the physical path in Aux) from `rules`, the
// Access<n> values in walk order: Result becomes 1 when granted and 0
// otherwise. Any other kind is left alone and gives kNoRule.
PathRuleAnswer WalkAccessRules(AccountQuery& query, std::span<const std::string> rules);

// The Access<n> lists of `sections`, in that order, one after the other;
// each list ends at its first missing or empty key.
std::vector<std::string> ReadAccessRules(const IniDocument& doc,
                                         std::span<const std::string> sections);

// The account store's path-rule answerer (a PathRuleAnswerer, query_env.h):
// the rules along the account's inherited sections, read from the query's
// copy of the file.
void AnswerAccountPathRule(AccountQuery& query, const LookupContext& account);

}  // namespace tovrik
