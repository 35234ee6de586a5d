// Answers about the client's address: may it connect or log in, and is it
// to be logged.
#include "accounts/query_answers.h"
#include "config/numbered_list.h"
#include "server/ip_access_rules.h"
#include "server/match_ip_mask.h"

namespace tovrik {

namespace {

void Answer(AccountQuery& query, bool yes, bool by_default) {
  query.Result = yes ? 1 : 0;
  query.ByDefault = by_default ? 1 : 0;
}

// Unlike the global list, an account's rule is a deny rule only when it
// starts with "D"; anything else allows.
void AnswerAccountRules(QueryEnv& env, std::string_view address, std::string_view host) {
  bool any_rule = false;
  for (const std::string& section : env.account.InheritedSections()) {
    for (const std::string& rule :
         ReadNumberedList(env.account.document(), section, "IP", ListEnd::kMissingOrEmpty,
                          LookupContext::kValueSize)) {
      any_rule = true;
      const std::string_view mask = rule.size() > 2 ? std::string_view(rule).substr(2) : "";
      if (MatchIpMask(mask, address, host)) return Answer(env.query, rule[0] != 'D', false);
    }
  }
  Answer(env.query, !any_rule, !any_rule);
}

}  // namespace

void AnswerIpAccess(QueryEnv& env, std::string_view) {
  const std::string address(env.query.AuxText());
  const std::string host(env.query.SecondAuxText());
  if (env.query.UserName[0] != '\0') return AnswerAccountRules(env, address, host);
  const IpAccessAnswer answer =
      CheckGlobalIpAccess(env.lists.ip_access, address, host, ProcessIpMaskFlags());
  Answer(env.query, answer.allowed, answer.by_default);
}

void AnswerLogClientIp(QueryEnv& env, std::string_view) {
  if (env.lists.no_log.empty()) return Answer(env.query, true, true);
  const std::string address(env.query.AuxText());
  for (const std::string& mask : env.lists.no_log)
    if (MatchIpMask(mask, address, "")) return Answer(env.query, false, false);
  Answer(env.query, true, false);
}

}  // namespace tovrik
