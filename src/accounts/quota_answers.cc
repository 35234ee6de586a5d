// Answers about the disk quota.
#include "accounts/number_text.h"
#include "accounts/query_answers.h"
#include "util/number_scan.h"

namespace tovrik {

namespace {

struct QuotaState {
  int64_t max = 0;
  int64_t used = 0;
};

// Nothing unless the quota is on and `QuotaMaxCurrent` is set; a value that
// does not hold two numbers reads as 0,0.
std::optional<QuotaState> ReadQuota(const LookupContext& account) {
  if (account.LookupBool("QuotaEnable") != true) return std::nullopt;
  const std::optional<std::string> text = account.LookupKey("QuotaMaxCurrent");
  if (!text) return std::nullopt;
  const auto pair = ParseInt64Pair(*text);
  if (!pair) return QuotaState{};
  return QuotaState{pair->first, pair->second};
}

// The new bytes in use, or nothing when the change does not fit. Worked in
// 128 bits: a hand-edited file may hold any 64-bit figures.
std::optional<int64_t> ChangedUse(const QuotaState& quota, int64_t change) {
  const __int128 used = quota.used;
  if (change < 0) {
    const __int128 amount = -static_cast<__int128>(change);
    if (used >= quota.max || amount > quota.max - used) return std::nullopt;
    return static_cast<int64_t>(used + amount);
  }
  const __int128 left = used - change;
  return left < 0 ? 0 : static_cast<int64_t>(left);
}

void AnswerNumber(AccountQuery& query, int64_t value) {
  query.SetAux(std::to_string(value));
  query.Result = 1;
}

}  // namespace

void AnswerQuotaChange(QueryEnv& env, std::string_view) {
  const std::optional<QuotaState> quota = ReadQuota(env.account);
  if (!quota) return;
  const int64_t change = ParseInt64(env.query.AuxText()).value_or(0);
  if (change == 0) return AnswerNumber(env.query, quota->used);
  const std::optional<int64_t> used = ChangedUse(*quota, change);
  if (!used) return;
  const std::string stored = std::to_string(quota->max) + "," + std::to_string(*used);
  // Room that is not on record was never granted.
  if (!env.account.WriteOwn("QuotaMaxCurrent", stored)) return;
  AnswerNumber(env.query, *used);
}

void AnswerQuotaMax(QueryEnv& env, std::string_view) {
  if (const std::optional<QuotaState> quota = ReadQuota(env.account))
    AnswerNumber(env.query, quota->max);
}

}  // namespace tovrik
