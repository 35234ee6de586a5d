/*
 * Defines the text variables that ExpandVariables matches, each a name and a function that
 * produces its text from a VariableContext. The values come from the session's VariableSource,
 * from the server-wide counters and state, and from the session registry's counts per server
 * address. MatchVariable walks the table in order and returns the first name the text starts with,
 * ignoring case, so row order decides between names where one is a prefix of another.
 */
#include "session/messages/variable_table.h"

#include "paths/path_text.h"
#include "server/server_state.h"
#include "server/session_registry.h"
#include "session/messages/variable_values.h"
#include "util/ascii_case.h"

namespace tovrik {

namespace {

using Ctx = VariableContext;

const ServerCounters& Counters() {
  return Server().counters;
}

int64_t Connected(const Ctx& c) {
  // Seconds since the control connection was accepted, measured on the context's clock; for 125
  // seconds, %tconm prints "2" and %tcons prints "5".
  return static_cast<int64_t>(EffectiveNow(c.clock)) - c.source.ConnectTime();
}

unsigned long Uptime(const Ctx& c) {
  // %ServerDays, %ServerHours, %ServerMins and %ServerSecs split this one figure; 90061 seconds
  // gives 1, 1, 1 and 1.
  return static_cast<unsigned long>(ServerUptime(EffectiveNow(c.clock)));
}

int AnonymousHere(const Ctx& c) {
  // Counts the sessions named "Anonymous" on the same server address the client connected to.
  return SessionRegistry::Get().CountSessions("Anonymous", c.source.HostIp());
}

std::string Kilobytes(uint64_t bytes) {
  // Integer division truncates, so 1536 bytes prints as "1".
  return PrintfText("%lu", static_cast<unsigned long>(bytes / 1024));
}

std::string QuotaKilobytes(int64_t bytes) {
  // Signed, so a used figure above the maximum makes %QuotaLeft negative; division truncates
  // toward zero, so -1536 prints "-1".
  return PrintfText("%lld", static_cast<long long>(bytes / 1024));
}

std::string ClientName(const Ctx& c) {
  const std::string_view name = c.source.ClientHostName();
  // Falls back to the numeric client address while the host name look-up has given no name.
  return std::string(name.empty() ? c.source.ClientAddress() : name);
}

std::string DriveLetter(const Ctx& c) {
  const std::string_view dir = c.source.CurrentDirectory();
  if (dir.empty()) return {};
  // The drive is the upper-cased first character of the physical directory, so "c:\ftp" gives "C".
  return std::string(1, AsciiToUpper(dir[0]));
}

std::string ServerAverage(const Ctx& c) {
  const ServerCounters& n = Counters();
  // Measured from ten seconds after start-up: 110 seconds after start gives a divisor of 100, and
  // 500 KB in total then prints "5.000".
  int64_t seconds = static_cast<int64_t>(EffectiveNow(c.clock)) - (n.start_time + 10);
  // In the first ten seconds after start-up the divisor is 0 or negative,
  // which would print "nan" or a negative rate.
  if (seconds < 1) seconds = 1;
  return PrintfText("%.3lf", (n.kb_uploaded + n.kb_downloaded) / static_cast<double>(seconds));
}

// Matching order is part of the behaviour: keep the rows as they are.
constexpr TextVariable kVariables[] = {
    {"time", [](const Ctx& c) { return ClockTimeText(c.clock); }},
    {"date", [](const Ctx& c) { return ClockDateText(c.clock); }},
    {"unow", [](const Ctx&) { return PrintfText("%d", Counters().sessions); }},
    {"fup", [](const Ctx& c) { return PrintfText("%u", c.source.FilesStored()); }},
    {"fdown", [](const Ctx& c) { return PrintfText("%u", c.source.FilesRetrieved()); }},
    {"ftot",
     [](const Ctx& c) {
       // The sum of this session's stored and retrieved file counts.
       return PrintfText("%u", c.source.FilesStored() + c.source.FilesRetrieved());
     }},
    {"bup", [](const Ctx& c) { return Kilobytes(c.source.BytesStored()); }},
    {"bdown", [](const Ctx& c) { return Kilobytes(c.source.BytesRetrieved()); }},
    {"btot",
     [](const Ctx& c) { return Kilobytes(c.source.BytesStored() + c.source.BytesRetrieved()); }},
    {"ip", ClientName},
    {"tconm", [](const Ctx& c) { return PrintfText("%d", static_cast<int>(Connected(c) / 60)); }},
    {"tcons", [](const Ctx& c) { return PrintfText("%d", static_cast<int>(Connected(c) % 60)); }},
    {"dfree",
     [](const Ctx& c) {
       // The bytes are divided as a double and printed to the nearest whole kilobyte, while %bup
       // and its kin truncate.
       return PrintfText("%.0lf", static_cast<double>(c.source.CurrentDriveFreeBytes()) / 1024);
     }},
    {"disk", DriveLetter},
    {"dir", [](const Ctx& c) { return c.source.CurrentDirectoryView(); }},
    {"name", [](const Ctx& c) { return std::string(c.source.UserName()); }},
    {"uall", [](const Ctx&) { return PrintfText("%u", Counters().next_session_number - 1); }},
    {"u24h",
     [](const Ctx&) { return PrintfText("%ld", static_cast<long>(SessionsLast24Hours())); }},
    {"LoggedInAll",
     [](const Ctx&) { return PrintfText("%lu", static_cast<unsigned long>(Counters().logins)); }},
    {"MaxUsers", [](const Ctx&) { return PrintfText("%d", Server().max_users); }},
    {"MaxAnonymous", [](const Ctx& c) { return PrintfText("%d", MaxAnonymousUsers(c.source)); }},
    {"UAnonAll", [](const Ctx&) { return PrintfText("%d", Counters().anonymous_sessions); }},
    {"UAnonThisIP", [](const Ctx& c) { return PrintfText("%d", AnonymousHere(c)); }},
    {"UNonAnonAll",
     [](const Ctx&) {
       // All sessions less the anonymous ones, counted across every server address.
       return PrintfText("%d", Counters().sessions - Counters().anonymous_sessions);
     }},
    {"UNonAnonThisIP",
     [](const Ctx& c) {
       // The registry count for an empty name on this address, less the anonymous count on the
       // same address.
       const int here = SessionRegistry::Get().CountSessions("", c.source.HostIp());
       return PrintfText("%d", here - AnonymousHere(c));
     }},
    {"UThisName",
     [](const Ctx& c) {
       // Sessions with this session's account name on the same server address.
       return PrintfText(
           "%d", SessionRegistry::Get().CountSessions(c.source.UserName(), c.source.HostIp()));
     }},
    {"RatioCredit",
     [](const Ctx& c) { return RatioCreditText(c.source.RatioKind(), c.source.RatioCredit()); }},
    {"RatioUp",
     [](const Ctx& c) {
       // The upload part of the session's ratio.
       return PrintfText("%lu", static_cast<unsigned long>(c.source.RatioUp()));
     }},
    {"RatioDown",
     [](const Ctx& c) {
       // The download part of the session's ratio.
       return PrintfText("%lu", static_cast<unsigned long>(c.source.RatioDown()));
     }},
    {"QuotaUsed", [](const Ctx& c) { return QuotaKilobytes(c.source.QuotaUsed()); }},
    {"QuotaLeft",
     [](const Ctx& c) { return QuotaKilobytes(c.source.QuotaMax() - c.source.QuotaUsed()); }},
    {"QuotaMax", [](const Ctx& c) { return QuotaKilobytes(c.source.QuotaMax()); }},
    {"ServerDays", [](const Ctx& c) { return PrintfText("%lu", Uptime(c) / 86400); }},
    {"ServerHours", [](const Ctx& c) { return PrintfText("%lu", Uptime(c) / 3600 % 24); }},
    {"ServerMins", [](const Ctx& c) { return PrintfText("%lu", Uptime(c) / 60 % 60); }},
    {"ServerSecs", [](const Ctx& c) { return PrintfText("%lu", Uptime(c) % 60); }},
    {"ServerkbUp", [](const Ctx&) { return PrintfText("%.0lf", Counters().kb_uploaded); }},
    {"ServerkbDown", [](const Ctx&) { return PrintfText("%.0lf", Counters().kb_downloaded); }},
    {"ServerFilesDown",
     [](const Ctx&) { return PrintfText("%ld", static_cast<long>(Counters().files_downloaded)); }},
    {"ServerFilesUp",
     [](const Ctx&) { return PrintfText("%ld", static_cast<long>(Counters().files_uploaded)); }},
    {"ServerAvg", ServerAverage},
    {"ServerKBps", [](const Ctx&) { return PrintfText("%.3f", ServerKilobytesPerSecond()); }},
};

}  // namespace

std::span<const TextVariable> TextVariables() {
  // The whole table, in matching order.
  return kVariables;
}

const TextVariable* MatchVariable(std::string_view text) {
  // The variable's name may run straight on into ordinary letters, because only the prefix is
  // compared.
  for (const TextVariable& variable : kVariables)
    if (StartsWithIgnoringCase(text, variable.name)) return &variable;
  // With no match, the expander keeps the "%" and the character after it.
  return nullptr;
}

}  // namespace tovrik
