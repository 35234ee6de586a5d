#include "server/server_state.h"

namespace tovrik {

ServerState& Server() {
  static ServerState state;
  return state;
}

void NotifySessionChange(int code, uint32_t number) {
  const ServerState& s = Server();
  if (s.change_notices_on && s.change_notice) s.change_notice(code, number);
}

void NotifyTrackingLine(const std::string& line) {
  const ServerState& s = Server();
  if (s.change_notices_on && s.tracking_line) s.tracking_line(line);
}

uint32_t SessionsLast24Hours() {
  uint32_t sum = 0;
  for (uint32_t n : Server().counters.hour_counts) sum += n;
  return sum;
}

void CountConnectionHour(int hour) {
  ServerCounters& c = Server().counters;
  if (hour == c.last_hour) {
    ++c.hour_counts[hour];
    return;
  }
  c.hour_counts[hour] = 1;
  // Hours without connections are cleared only now that one arrived.
  for (int h = (c.last_hour + 1) % 24; h != hour; h = (h + 1) % 24) c.hour_counts[h] = 0;
  c.last_hour = hour;
}

}  // namespace tovrik
