#include <array>

#include "accounts/query_answers.h"

namespace tovrik {

namespace {

// Indexed by kind - 1.
constexpr std::array<QueryKindRow, 38> kQueryKinds = {{
    {TVRK_LoginMesFile, AnswerPathValue, "LoginMesFile"},
    {TVRK_HomeDir, AnswerHomeDir, "HomeDir"},
    {TVRK_Password, AnswerPassword, ""},
    {TVRK_IPAccess, AnswerIpAccess, ""},
    {TVRK_WriteFile, AnswerPathRule, ""},
    {TVRK_ReadFile, AnswerPathRule, ""},
    {TVRK_ModifyFile, AnswerPathRule, ""},
    {TVRK_ExecProg, AnswerPathRule, ""},
    {TVRK_ListDir, AnswerPathRule, ""},
    {TVRK_ChangeDir, AnswerPathRule, ""},
    {TVRK_DeleteDir, AnswerPathRule, ""},
    {TVRK_CreateDir, AnswerPathRule, ""},
    {TVRK_HideHidden, AnswerBool, "HideHidden"},
    {TVRK_RelPaths, AnswerBool, "RelPaths"},
    {TVRK_RatioType, AnswerRatioType, ""},
    {TVRK_RatioDown, AnswerValue, "RatioDown"},
    {TVRK_RatioUp, AnswerValue, "RatioUp"},
    {TVRK_RatioCredit, AnswerRatioCredit, ""},
    {TVRK_RatioFree, AnswerRatioFree, ""},
    {TVRK_QuotaEnable, AnswerBool, "QuotaEnable"},
    {TVRK_QuotaChange, AnswerQuotaChange, ""},
    {TVRK_QuotaMax, AnswerQuotaMax, ""},
    {TVRK_AlwaysLogin, AnswerBool, "AlwaysAllowLogin"},
    {TVRK_OneLoginPerIP, AnswerBool, "OneLoginPerIP"},
    {TVRK_LogClientIP, AnswerLogClientIp, ""},
    {TVRK_SpeedLimit, AnswerValue, "SpeedLimit"},
    {TVRK_PassChange, AnswerPassChange, ""},
    {TVRK_TimeOut, AnswerValue, "TimeOut"},
    {TVRK_MaxUsers, AnswerMaxUsers, "MaxNrUsers"},
    {TVRK_PassChallenge, AnswerPassChallenge, ""},
    {TVRK_Connect, nullptr, ""},
    {TVRK_Close, nullptr, ""},
    {TVRK_MaxLoginPerIP, AnswerValue, "MaxUsersLoginPerIP"},
    {TVRK_VerifyPasswd, AnswerVerifyPasswd, ""},
    {TVRK_AppendFile, AnswerPathRule, ""},
    {TVRK_SignOnMes, AnswerMessageFile, ""},
    {TVRK_SignOffMes, AnswerMessageFile, ""},
    {TVRK_TlsRequired, AnswerBool, "TlsRequired"},
}};

constexpr bool RowsInKindOrder() {
  for (size_t i = 0; i < kQueryKinds.size(); ++i)
    if (kQueryKinds[i].kind != i + 1) return false;
  return true;
}
static_assert(RowsInKindOrder());

}  // namespace

const QueryKindRow* FindQueryKind(uint32_t kind) {
  if (kind < 1 || kind > kQueryKinds.size()) return nullptr;
  return &kQueryKinds[kind - 1];
}

}  // namespace tovrik
