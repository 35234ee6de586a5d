// The built-in answers of the account store, one function per kind of
// question, and the table that maps each query kind to its answer. An answer
// leaves Result at 0 (no) or sets it to 1 and fills Aux.
//
// Main thread only, within HandleAccountQuery.
#pragma once

#include <cstdint>
#include <string_view>

#include "accounts/query_env.h"

namespace tovrik {

// `key` is the table row's configuration key; answers that need none ignore it.
using QueryAnswer = void (*)(QueryEnv& env, std::string_view key);

struct QueryKindRow {
  uint32_t kind;
  QueryAnswer answer;  // nullptr: no built-in answer (the notifications)
  std::string_view key;
};

// The row of `kind`; nullptr for a kind the store does not know.
const QueryKindRow* FindQueryKind(uint32_t kind);

// Plain key values (value_answers.cc).
void AnswerValue(QueryEnv& env, std::string_view key);
void AnswerPathValue(QueryEnv& env, std::string_view key);
void AnswerBool(QueryEnv& env, std::string_view key);
void AnswerHomeDir(QueryEnv& env, std::string_view key);
void AnswerMaxUsers(QueryEnv& env, std::string_view key);
void AnswerMessageFile(QueryEnv& env, std::string_view key);
void AnswerPathRule(QueryEnv& env, std::string_view key);

// Passwords and one-time passwords (password_answers.cc).
void AnswerPassword(QueryEnv& env, std::string_view key);
void AnswerVerifyPasswd(QueryEnv& env, std::string_view key);
void AnswerPassChange(QueryEnv& env, std::string_view key);
void AnswerPassChallenge(QueryEnv& env, std::string_view key);

// Addresses (address_answers.cc).
void AnswerIpAccess(QueryEnv& env, std::string_view key);
void AnswerLogClientIp(QueryEnv& env, std::string_view key);

// Ratios and quotas (ratio_answers.cc, quota_answers.cc).
void AnswerRatioType(QueryEnv& env, std::string_view key);
void AnswerRatioCredit(QueryEnv& env, std::string_view key);
void AnswerRatioFree(QueryEnv& env, std::string_view key);
void AnswerQuotaChange(QueryEnv& env, std::string_view key);
void AnswerQuotaMax(QueryEnv& env, std::string_view key);

}  // namespace tovrik
