#include "accounts/client_event_record.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "util/dotted_address.h"

namespace tovrik {

namespace {

// The plugins and the store name their kinds alike and must agree on the
// numbers: the two lists are kept by hand.
struct NumberPair {
  uint32_t plugin;
  uint32_t store;
};
constexpr NumberPair kNumbers[] = {
    {::TVRK_LoginMesFile, tovrik::TVRK_LoginMesFile},
    {::TVRK_HomeDir, tovrik::TVRK_HomeDir},
    {::TVRK_Password, tovrik::TVRK_Password},
    {::TVRK_IPAccess, tovrik::TVRK_IPAccess},
    {::TVRK_WriteFile, tovrik::TVRK_WriteFile},
    {::TVRK_ReadFile, tovrik::TVRK_ReadFile},
    {::TVRK_ModifyFile, tovrik::TVRK_ModifyFile},
    {::TVRK_ExecProg, tovrik::TVRK_ExecProg},
    {::TVRK_ListDir, tovrik::TVRK_ListDir},
    {::TVRK_ChangeDir, tovrik::TVRK_ChangeDir},
    {::TVRK_DeleteDir, tovrik::TVRK_DeleteDir},
    {::TVRK_CreateDir, tovrik::TVRK_CreateDir},
    {::TVRK_HideHidden, tovrik::TVRK_HideHidden},
    {::TVRK_RelPaths, tovrik::TVRK_RelPaths},
    {::TVRK_RatioType, tovrik::TVRK_RatioType},
    {::TVRK_RatioDown, tovrik::TVRK_RatioDown},
    {::TVRK_RatioUp, tovrik::TVRK_RatioUp},
    {::TVRK_RatioCredit, tovrik::TVRK_RatioCredit},
    {::TVRK_RatioFree, tovrik::TVRK_RatioFree},
    {::TVRK_QuotaEnable, tovrik::TVRK_QuotaEnable},
    {::TVRK_QuotaChange, tovrik::TVRK_QuotaChange},
    {::TVRK_QuotaMax, tovrik::TVRK_QuotaMax},
    {::TVRK_AlwaysLogin, tovrik::TVRK_AlwaysLogin},
    {::TVRK_OneLoginPerIP, tovrik::TVRK_OneLoginPerIP},
    {::TVRK_LogClientIP, tovrik::TVRK_LogClientIP},
    {::TVRK_SpeedLimit, tovrik::TVRK_SpeedLimit},
    {::TVRK_PassChange, tovrik::TVRK_PassChange},
    {::TVRK_TimeOut, tovrik::TVRK_TimeOut},
    {::TVRK_MaxUsers, tovrik::TVRK_MaxUsers},
    {::TVRK_PassChallenge, tovrik::TVRK_PassChallenge},
    {::TVRK_Connect, tovrik::TVRK_Connect},
    {::TVRK_Close, tovrik::TVRK_Close},
    {::TVRK_MaxLoginPerIP, tovrik::TVRK_MaxLoginPerIP},
    {::TVRK_VerifyPasswd, tovrik::TVRK_VerifyPasswd},
    {::TVRK_AppendFile, tovrik::TVRK_AppendFile},
    {::TVRK_SignOnMes, tovrik::TVRK_SignOnMes},
    {::TVRK_SignOffMes, tovrik::TVRK_SignOffMes},
    {::TVRK_TlsRequired, tovrik::TVRK_TlsRequired},
};

constexpr bool SameNumbers() {
  for (const NumberPair& pair : kNumbers)
    if (pair.plugin != pair.store) return false;
  return true;
}
static_assert(SameNumbers() && std::size(kNumbers) == 38);
static_assert(sizeof(TovrikClientEvent::aux) == AccountQuery::kAuxSize);

}  // namespace

TovrikClientEvent MakeClientEvent(const AccountQuery& query) {
  TovrikClientEvent event{};
  event.event = query.Code;
  event.flag = 0;
  const size_t user = ::strnlen(query.UserName, AccountQuery::kUserNameSize);
  std::memcpy(event.user, query.UserName, std::min(user, sizeof event.user - 1));
  std::memcpy(event.aux, query.Aux, sizeof event.aux);
  const std::string host = FormatDottedAddress(query.HostIp);
  std::memcpy(event.host_ip, host.data(), host.size());  // at most 15 characters
  event.session = query.SessionId;
  return event;
}

void TakeClientAnswer(const TovrikClientEvent& event, AccountQuery* query) {
  query->Result = event.flag;
  std::memcpy(query->Aux, event.aux, sizeof query->Aux);
  if (event.host_ip[0] == '\0') query->HostIp = 0;
}

}  // namespace tovrik
