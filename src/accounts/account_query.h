// The record of every account question and the one entry point that answers
// it. The account store installs itself as the answerer; until one exists
// (security switched off, or start-up) the fallback answers: every query keeps
// the Result its caller preset, except that the global IP access rules are
// still read from the configuration file.
//
// Main thread only; queries are answered synchronously.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace tovrik {

enum AccountQueryKind : uint32_t {
  TVRK_LoginMesFile = 1,
  TVRK_HomeDir = 2,
  TVRK_Password = 3,
  TVRK_IPAccess = 4,
  TVRK_WriteFile = 5,
  TVRK_ReadFile = 6,
  TVRK_ModifyFile = 7,
  TVRK_ExecProg = 8,
  TVRK_ListDir = 9,
  TVRK_ChangeDir = 10,
  TVRK_DeleteDir = 11,
  TVRK_CreateDir = 12,
  TVRK_HideHidden = 13,
  TVRK_RelPaths = 14,
  TVRK_RatioType = 15,
  TVRK_RatioDown = 16,
  TVRK_RatioUp = 17,
  TVRK_RatioCredit = 18,
  TVRK_RatioFree = 19,
  TVRK_QuotaEnable = 20,
  TVRK_QuotaChange = 21,
  TVRK_QuotaMax = 22,
  TVRK_AlwaysLogin = 23,
  TVRK_OneLoginPerIP = 24,
  TVRK_LogClientIP = 25,
  TVRK_SpeedLimit = 26,
  TVRK_PassChange = 27,
  TVRK_TimeOut = 28,
  TVRK_MaxUsers = 29,
  TVRK_PassChallenge = 30,
  TVRK_Connect = 31,
  TVRK_Close = 32,
  TVRK_MaxLoginPerIP = 33,
  TVRK_VerifyPasswd = 34,
  TVRK_AppendFile = 35,
  TVRK_SignOnMes = 36,
  TVRK_SignOffMes = 37,
  TVRK_TlsRequired = 38,
};

struct AccountQuery {
  static constexpr size_t kUserNameSize = 50;
  static constexpr size_t kAuxSize = 512;

  uint32_t Code = 0;
  int32_t Result = 0;
  char UserName[kUserNameSize] = {};
  uint32_t HostIp = 0;
  char Aux[kAuxSize] = {};
  uint8_t ByDefault = 0;
  uint32_t SessionId = 0;

  void SetUserName(std::string_view name) { CopyText(UserName, kUserNameSize, name); }
  void SetAux(std::string_view text) { CopyText(Aux, kAuxSize, text); }
  // Aux as two texts separated by a zero byte.
  void SetAux(std::string_view first, std::string_view second);
  std::string_view AuxText() const { return std::string_view(Aux, ::strnlen(Aux, kAuxSize)); }
  std::string_view SecondAuxText() const;

  static void CopyText(char* dest, size_t size, std::string_view text) {
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    if (n > 0) std::memcpy(dest, text.data(), n);
    std::memset(dest + n, 0, size - n);
  }
};

using AccountQueryHandler = std::function<void(AccountQuery& query)>;

// Installs the account store's answerer (nullptr restores the fallback).
void SetAccountQueryHandler(AccountQueryHandler handler);
bool HasAccountStore();
// Answers `query` in place. The caller presets Result and Aux. With
// security off (ServerState) every query is answered yes at once.
void HandleAccountQuery(AccountQuery& query);

// The configuration file the fallback reads the IP-ACCESS rules from.
void SetAccountQueryConfigPath(const std::string& path);

}  // namespace tovrik
