// Answers that hand out one key's value.
#include "accounts/query_answers.h"
#include "platform/files/config_path.h"

namespace tovrik {

namespace {

void AnswerText(AccountQuery& query, std::string_view text) {
  query.SetAux(text);
  query.Result = 1;
}

}  // namespace

void AnswerValue(QueryEnv& env, std::string_view key) {
  if (std::optional<std::string> value = env.account.LookupKey(key)) AnswerText(env.query, *value);
}

// Files named in the configuration may be written in POSIX form; the session
// works on the Windows form.
void AnswerPathValue(QueryEnv& env, std::string_view key) {
  if (std::optional<std::string> value = env.account.LookupKey(key))
    AnswerText(env.query, platform::ConfigPathToWindows(*value));
}

// The answer is a one-byte number, so callers test Aux[0].
void AnswerBool(QueryEnv& env, std::string_view key) {
  std::optional<bool> value = env.account.LookupBool(key);
  if (!value) return;
  env.query.Aux[0] = *value ? 1 : 0;
  env.query.Aux[1] = 0;
  env.query.Result = 1;
}

// A disabled anonymous account has no home and so cannot log in at all.
void AnswerHomeDir(QueryEnv& env, std::string_view key) {
  if (env.account.anonymous() && env.account.LookupBool("Enable") == false) return;
  AnswerPathValue(env, key);
}

// A limit read from the plain section counts the user's logins on every IP
// home; only a home-suffixed account is limited per server address.
void AnswerMaxUsers(QueryEnv& env, std::string_view key) {
  AnswerValue(env, key);
  if (env.query.Result == 1 && !env.account.home_suffixed()) env.query.HostIp = 0;
}

void AnswerMessageFile(QueryEnv& env, std::string_view) {
  if (!env.message_files) return;
  const MessageFileKind kind =
      env.query.Code == TVRK_SignOnMes ? MessageFileKind::kSignOn : MessageFileKind::kSignOff;
  if (std::optional<std::string> file = env.message_files(kind, env.query.HostIp))
    AnswerText(env.query, *file);
}

void AnswerPathRule(QueryEnv& env, std::string_view) {
  if (env.path_rules) env.path_rules(env.query, env.account);
}

}  // namespace tovrik
