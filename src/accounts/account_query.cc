#include "accounts/account_query.h"

#include "config/ini_file.h"
#include "config/numbered_list.h"
#include "server/ip_access_rules.h"
#include "server/server_state.h"

namespace tovrik {

namespace {

struct QueryState {
  AccountQueryHandler handler;
  std::string config_path;
};

QueryState& State() {
  static QueryState state;
  return state;
}

// Without an account store only the global address rules have an answer,
// and every client address is logged (there is no no-log list to consult).
void FallbackAnswer(AccountQuery& query) {
  if (query.Code == TVRK_LogClientIP) {
    query.Result = 1;
    query.ByDefault = 1;
    return;
  }
  if (query.Code != TVRK_IPAccess || query.UserName[0] != '\0') return;
  if (State().config_path.empty()) return;
  std::vector<std::string> rules =
      ReadNumberedList(IniFile::ForPath(State().config_path), "IP-ACCESS", "IP");
  IpAccessAnswer answer =
      CheckGlobalIpAccess(rules, query.AuxText(), query.SecondAuxText(), ProcessIpMaskFlags());
  query.Result = answer.allowed ? 1 : 0;
  query.ByDefault = answer.by_default ? 1 : 0;
}

}  // namespace

void AccountQuery::SetAux(std::string_view first, std::string_view second) {
  std::memset(Aux, 0, kAuxSize);
  size_t n = first.size() < kAuxSize - 2 ? first.size() : kAuxSize - 2;
  if (n > 0) std::memcpy(Aux, first.data(), n);
  size_t room = kAuxSize - n - 2;
  size_t m = second.size() < room ? second.size() : room;
  if (m > 0) std::memcpy(Aux + n + 1, second.data(), m);
}

std::string_view AccountQuery::SecondAuxText() const {
  size_t first = ::strnlen(Aux, kAuxSize);
  if (first + 1 >= kAuxSize) return {};
  const char* second = Aux + first + 1;
  return std::string_view(second, ::strnlen(second, kAuxSize - first - 1));
}

void SetAccountQueryHandler(AccountQueryHandler handler) {
  State().handler = std::move(handler);
}

bool HasAccountStore() {
  return static_cast<bool>(State().handler);
}

void HandleAccountQuery(AccountQuery& query) {
  // Security off means no restriction of any kind: no store is asked and
  // the global address rules are not read either.
  if (Server().security_off) {
    query.Result = 1;
    return;
  }
  if (State().handler)
    State().handler(query);
  else
    FallbackAnswer(query);
}

void SetAccountQueryConfigPath(const std::string& path) {
  State().config_path = path;
}

}  // namespace tovrik
