// The server's numbers in the Prometheus text format (version 0.0.4), for
// the console's /metrics route. TakeMetricsSnapshot reads the server, the
// directory cache, the log and the console model on the main thread;
// FormatMetrics is pure.
//
// The metrics (prefix tovrik_):
//   sessions, anonymous_sessions                      gauges
//   logins_total, failed_logins_total                 counters
//   transferred_bytes_total{direction="up"|"down"}    counter
//   transferred_files_total{direction="up"|"down"}    counter (completed files)
//   transfers_in_progress{direction="up"|"down"}      gauge
//   throughput_bytes_per_second                       gauge (last second)
//   listening, listeners                              gauges
//   anti_hammer_blocks_total, anti_hammer_blocked     counter, gauge
//   dir_cache_hits_total, dir_cache_misses_total      counters
//   log_lines_total{category="..."}                   counter
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tovrik {

class RFTPSWindow;

struct MetricsSnapshot {
  int sessions = 0;
  int anonymous_sessions = 0;
  uint64_t logins = 0;
  uint64_t failed_logins = 0;
  double bytes_up = 0;
  double bytes_down = 0;
  uint64_t files_up = 0;
  uint64_t files_down = 0;
  int uploads_in_progress = 0;
  int downloads_in_progress = 0;
  int64_t throughput_bytes_per_second = 0;
  bool listening = false;
  size_t listeners = 0;
  uint64_t anti_hammer_blocks = 0;
  size_t anti_hammer_blocked = 0;
  uint64_t dir_cache_hits = 0;
  uint64_t dir_cache_misses = 0;
  std::vector<std::pair<std::string, uint64_t>> log_lines;  // category, lines
};

// Main thread.
MetricsSnapshot TakeMetricsSnapshot(const RFTPSWindow& window);

std::string FormatMetrics(const MetricsSnapshot& snapshot);

}  // namespace tovrik
