#include "session/messages/variable_values.h"

#include <cstdarg>
#include <cstdio>

#include "accounts/account_query.h"
#include "config/ini_values.h"
#include "platform/time_zone.h"
#include "server/server_state.h"
#include "socket/rwin_socket.h"

namespace tovrik {

std::string PrintfText(const char* format, ...) {
  char small[64];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, n);
  std::string text(static_cast<size_t>(n) + 1, '\0');
  va_start(args, format);
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  text.resize(n);
  return text;
}

std::string ClockTimeText(time_t clock) {
  platform::CivilTime local;
  if (clock <= 0 || !platform::ToLocalCivil(clock, &local)) return "??:??";
  return PrintfText("%02d:%02d:%02d", local.hour, local.minute, local.second);
}

// "Sunday 05 March, 2023": the names are English whatever the host's locale.
std::string ClockDateText(time_t clock) {
  static constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
  static constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
  platform::CivilTime local;
  if (clock <= 0 || !platform::ToLocalCivil(clock, &local)) return "??? ??????? ??:??:??";
  return PrintfText("%s %02d %s, %d", kDays[platform::DayOfWeek(local)], local.day,
                    kMonths[local.month - 1], local.year);
}

std::string RatioCreditText(RatioType type, double credit) {
  float shown = static_cast<float>(credit);
  if (type == RatioType::kBytesPerSession || type == RatioType::kBytesOverall) shown /= 1024;
  std::string text = PrintfText("%lf", static_cast<double>(shown));
  const size_t dot = text.find('.');
  if (dot != std::string::npos) text.resize(dot);
  return text;
}

int MaxAnonymousUsers(const VariableSource& source) {
  AccountQuery query;
  query.Code = TVRK_MaxUsers;
  query.Result = 0;
  query.SetUserName("Anonymous");
  query.HostIp = source.HostIp();
  query.SessionId = source.SessionNumber();
  HandleAccountQuery(query);
  if (query.Result == 0) return -1;
  return ParseInt(query.AuxText()).value_or(-1);
}

double ServerKilobytesPerSecond() {
  int64_t sum = 0;
  for (int64_t bytes : RWinSocket::ThroughputHistory()) sum += bytes;
  return static_cast<double>(sum / 8) / 1024;
}

int64_t ServerUptime(time_t now) {
  return static_cast<int64_t>(now) - Server().counters.start_time;
}

}  // namespace tovrik
