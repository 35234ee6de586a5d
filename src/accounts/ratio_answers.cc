// Answers about upload/download ratios.
#include "accounts/number_text.h"
#include "accounts/query_answers.h"
#include "util/match_mask.h"

namespace tovrik {

namespace {

constexpr std::string_view kDefaultRatioType = "FilesPerSession";

bool RatiosOn(const LookupContext& account) {
  return account.LookupBool("RatiosEnable") == true;
}

// "\pub\*" is matched on any drive, "C:\pub\*" against the whole path and a
// mask without "\" against the file name alone.
bool MatchFreeMask(std::string_view path, std::string_view mask) {
  if (mask.find('\\') == std::string_view::npos) {
    const size_t slash = path.rfind('\\');
    return MatchMask(slash == std::string_view::npos ? path : path.substr(slash + 1), mask);
  }
  if (mask.front() == '\\' && mask.size() > 2) {
    const size_t slash = path.find('\\');
    return slash != std::string_view::npos && MatchMask(path.substr(slash), mask);
  }
  return MatchMask(path, mask);
}

}  // namespace

void AnswerRatioType(QueryEnv& env, std::string_view) {
  if (!RatiosOn(env.account)) return;
  env.query.SetAux(env.account.LookupKey("Ratios").value_or(std::string(kDefaultRatioType)));
  env.query.Result = 1;
}

// The stored credit changes only when asked to; a change that cannot be
// written is no answer, so a download is never let through uncharged.
void AnswerRatioCredit(QueryEnv& env, std::string_view) {
  if (!RatiosOn(env.account)) return;
  const double stored =
      ParseFraction(env.account.LookupKey("RatiosCredit").value_or("")).value_or(0);
  const double change = ParseFraction(env.query.AuxText()).value_or(0);
  const std::string credit = FormatFraction(stored + change);
  if (change != 0 && !env.account.WriteOwn("RatiosCredit", credit)) return;
  env.query.SetAux(credit);
  env.query.Result = 1;
}

void AnswerRatioFree(QueryEnv& env, std::string_view) {
  const std::string_view path = env.query.AuxText();
  for (const std::string& mask : env.lists.free_masks) {
    if (!mask.empty() && MatchFreeMask(path, mask)) {
      env.query.Result = 1;
      return;
    }
  }
}

}  // namespace tovrik
