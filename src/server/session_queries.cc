#include "server/session_queries.h"

#include <vector>

#include "platform/time_zone.h"
#include "server/server_state.h"
#include "server/session_registry.h"

namespace tovrik {

namespace {

constexpr size_t kUserNameMax = 39;
constexpr size_t kTextMax = 512;

void SplitSeconds(int64_t total, int* hours, int* minutes, int* seconds) {
  if (total < 0) total = 0;
  *hours = static_cast<int>(total / 3600);
  *minutes = static_cast<int>(total / 60 % 60);
  *seconds = static_cast<int>(total % 60);
}

// The session of `number` and its report; false when it is gone.
bool ReportOf(uint32_t number, SessionReport* report) {
  const ServerSession* session = SessionRegistry::Get().FindByNumber(number);
  if (session == nullptr) return false;
  *report = session->Report();
  return true;
}

void AnswerRow(SessionRowRecord& r) {
  SessionReport report;
  r.found = ReportOf(r.number, &report);
  if (!r.found) return;
  platform::CivilTime local{};
  if (platform::ToLocalCivil(static_cast<time_t>(report.connect_wall_time), &local)) {
    r.hour = local.hour;
    r.minute = local.minute;
    r.second = local.second;
  }
  r.user_name = report.user_name.substr(0, kUserNameMax);
  r.client_address = report.client_address;
  r.activity = report.activity;
  r.bytes = report.transfer_bytes;
  r.file_size = report.file_size;
  r.download_rate = report.download_rate;
  r.path = report.current_path;
}

void AnswerTimes(SessionTimesRecord& r) {
  SessionReport report;
  r.found = ReportOf(r.number, &report);
  if (!r.found) return;
  SplitSeconds(report.connected_seconds, &r.connected_hours, &r.connected_minutes,
               &r.connected_seconds);
  SplitSeconds(report.idle_seconds, &r.idle_hours, &r.idle_minutes, &r.idle_seconds);
  r.bytes_last_second = report.bytes_last_second;
}

void AnswerDescription(SessionDescriptionRecord& r) {
  SessionReport report;
  r.found = ReportOf(r.number, &report);
  r.text = r.found ? report.description.substr(0, kTextMax) : std::string();
}

void AnswerCounters(SessionCountersRecord& r) {
  SessionReport report;
  r.found = ReportOf(r.number, &report);
  if (!r.found) return;
  r.bytes_down = report.bytes_down;
  r.bytes_up = report.bytes_up;
  r.path_or_command = report.path_or_command.substr(0, kTextMax);
}

}  // namespace

int QuerySessions(int kind, void* record) {
  if (record == nullptr) return 0;
  const SessionRegistry& registry = SessionRegistry::Get();
  switch (kind) {
    case kQuerySessionCount:
      static_cast<SessionCountRecord*>(record)->count = registry.size();
      return 1;
    case kQuerySessionNumbers: {
      auto* r = static_cast<SessionNumbersRecord*>(record);
      std::vector<uint32_t> numbers =
          registry.SessionNumbers(r->capacity > 0 ? static_cast<size_t>(r->capacity) : 0);
      for (size_t i = 0; i < numbers.size(); ++i) r->numbers[i] = numbers[i];
      r->capacity = static_cast<int>(numbers.size());
      return 1;
    }
    case kQuerySessionRow:
      AnswerRow(*static_cast<SessionRowRecord*>(record));
      return 1;
    case kQueryChangeNotices:
      Server().change_notices_on = static_cast<ChangeNoticesRecord*>(record)->on;
      return 1;
    case kQuerySessionTimes:
      AnswerTimes(*static_cast<SessionTimesRecord*>(record));
      return 1;
    case kQuerySessionDescription:
      AnswerDescription(*static_cast<SessionDescriptionRecord*>(record));
      return 1;
    case kQuerySessionCounters:
      AnswerCounters(*static_cast<SessionCountersRecord*>(record));
      return 1;
    default:
      return 0;
  }
}

bool KillSession(uint32_t number) {
  ServerSession* session = SessionRegistry::Get().FindByNumber(number);
  if (session == nullptr) return false;
  session->KillByOperator();
  return true;
}

}  // namespace tovrik
