#include "extensions/client_event_log.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace tovrik {

namespace {

// What the log shows of each event.
enum class Shown : uint8_t { kNone, kText, kSecret };
enum class Returned : uint8_t { kNone, kText, kNumber };

struct EventRow {
  std::string_view name;
  Shown first;      // the first argument text
  bool second;      // the text after it
  Returned answer;  // what a handled event returns in aux
};

using S = Shown;
using R = Returned;

// Indexed by event number - 1.
constexpr std::array<EventRow, 38> kEvents = {{
    {"TVRK_LoginMesFile", S::kNone, false, R::kText},
    {"TVRK_HomeDir", S::kNone, false, R::kText},
    {"TVRK_Password", S::kSecret, true, R::kNone},
    {"TVRK_IPAccess", S::kText, true, R::kNone},
    {"TVRK_WriteFile", S::kText, false, R::kNone},
    {"TVRK_ReadFile", S::kText, false, R::kNone},
    {"TVRK_ModifyFile", S::kText, false, R::kNone},
    {"TVRK_ExecProg", S::kText, false, R::kNone},
    {"TVRK_ListDir", S::kText, false, R::kNone},
    {"TVRK_ChangeDir", S::kText, false, R::kNone},
    {"TVRK_DeleteDir", S::kText, false, R::kNone},
    {"TVRK_CreateDir", S::kText, false, R::kNone},
    {"TVRK_HideHidden", S::kNone, false, R::kNumber},
    {"TVRK_RelPaths", S::kNone, false, R::kNumber},
    {"TVRK_RatioType", S::kNone, false, R::kText},
    {"TVRK_RatioDown", S::kNone, false, R::kText},
    {"TVRK_RatioUp", S::kNone, false, R::kText},
    {"TVRK_RatioCredit", S::kText, false, R::kText},
    {"TVRK_RatioFree", S::kText, false, R::kNone},
    {"TVRK_QuotaEnable", S::kNone, false, R::kNumber},
    {"TVRK_QuotaChange", S::kText, false, R::kText},
    {"TVRK_QuotaMax", S::kNone, false, R::kText},
    {"TVRK_AlwaysLogin", S::kNone, false, R::kNumber},
    {"TVRK_OneLoginPerIP", S::kNone, false, R::kNumber},
    {"TVRK_LogClientIP", S::kText, false, R::kNone},
    {"TVRK_SpeedLimit", S::kNone, false, R::kText},
    {"TVRK_PassChange", S::kSecret, false, R::kNone},
    {"TVRK_TimeOut", S::kNone, false, R::kText},
    {"TVRK_MaxUsers", S::kNone, false, R::kText},
    {"TVRK_PassChallenge", S::kNone, false, R::kText},
    {"TVRK_Connect", S::kText, false, R::kNone},
    {"TVRK_Close", S::kNone, false, R::kNone},
    {"TVRK_MaxLoginPerIP", S::kNone, false, R::kText},
    {"TVRK_VerifyPasswd", S::kSecret, true, R::kNone},
    {"TVRK_AppendFile", S::kText, false, R::kNone},
    {"TVRK_SignOnMes", S::kNone, false, R::kText},
    {"TVRK_SignOffMes", S::kNone, false, R::kText},
    {"TVRK_TlsRequired", S::kNone, false, R::kNumber},
}};

constexpr std::string_view kIndent = "               ";
constexpr EventRow kUnknown = {"Unknown", S::kNone, false, R::kNone};

const EventRow& RowOf(uint32_t event) {
  return event >= 1 && event <= kEvents.size() ? kEvents[event - 1] : kUnknown;
}

std::string_view Text(const char* field, size_t size) {
  return std::string_view(field, ::strnlen(field, size));
}

std::string_view FirstAux(const TovrikClientEvent& e) {
  return Text(e.aux, sizeof e.aux);
}

std::string_view SecondAux(const TovrikClientEvent& e) {
  const size_t first = FirstAux(e).size();
  if (first + 1 >= sizeof e.aux) return {};
  return Text(e.aux + first + 1, sizeof e.aux - first - 1);
}

std::string_view TrueFalse(int32_t flag) {
  return flag >= 1 ? "TRUE" : "FALSE";
}

std::string_view NumberAnswer(const TovrikClientEvent& e) {
  int32_t number = 0;
  std::memcpy(&number, e.aux, sizeof number);
  if (number == 1) return "TRUE";
  if (number == 0) return "FALSE";
  return "??? (illegal return value)";
}

// Joins the pieces of one line (appending also keeps clear of a false
// -Wrestrict alarm that chains of operator+ raise in this compiler).
std::string Join(std::initializer_list<std::string_view> pieces) {
  std::string line;
  for (std::string_view piece : pieces) line.append(piece);
  return line;
}

}  // namespace

std::string_view ClientEventName(uint32_t event) {
  return RowOf(event).name;
}

std::vector<std::string> ClientEventCallLines(const TovrikClientEvent& e,
                                              std::string_view plugin_name) {
  const EventRow& row = RowOf(e.event);
  char session[16];
  std::snprintf(session, sizeof session, "(%06u)", e.session);
  std::vector<std::string> lines;
  lines.push_back(Join({session, " Access DLL event=", row.name, " DLL=", plugin_name}));
  lines.push_back(Join({kIndent, "Host IP=", Text(e.host_ip, sizeof e.host_ip), " Flag=",
                        TrueFalse(e.flag), " User=\"", Text(e.user, sizeof e.user), "\""}));
  if (row.first != S::kNone) {
    const std::string_view shown = row.first == S::kSecret ? "******" : FirstAux(e);
    lines.push_back(Join({kIndent, "First  Aux[] parameter=\"", shown, "\""}));
  }
  if (row.second) lines.push_back(Join({kIndent, "Second Aux[] parameter=\"", SecondAux(e), "\""}));
  return lines;
}

std::vector<std::string> ClientEventResultLines(const TovrikClientEvent& e, bool handled) {
  if (!handled) return {Join({kIndent, "Not handled"})};
  std::vector<std::string> lines = {Join({kIndent, "DLL HANDLED EVENT, Flag=", TrueFalse(e.flag)})};
  const Returned answer = RowOf(e.event).answer;
  if (answer == R::kText)
    lines.push_back(Join({kIndent, "Aux[] return parameter=\"", FirstAux(e), "\""}));
  else if (answer == R::kNumber)
    lines.push_back(Join({kIndent, "Aux[0] return parameter=", NumberAnswer(e)}));
  return lines;
}

}  // namespace tovrik
