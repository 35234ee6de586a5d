// The session queries of the user information window (message 1032): a
// query kind and a record of that kind, answered from the session list.
// Kind 6 switches the change notices (message 1035) on and off. Also the
// operator's kill of a session.
//
// Main thread only; the records belong to the asker.
#pragma once

#include <cstdint>
#include <string>

#include "server/session_report.h"

namespace tovrik {

enum SessionQueryKind : int {
  kQuerySessionCount = 0,
  kQuerySessionNumbers = 1,
  kQuerySessionRow = 2,
  kQueryChangeNotices = 6,
  kQuerySessionTimes = 12,
  kQuerySessionDescription = 13,
  kQuerySessionCounters = 14,
};

// Kind 0.
struct SessionCountRecord {
  int count = 0;
};

// Kind 1: up to `capacity` numbers into `numbers`; `capacity` becomes the
// number returned.
struct SessionNumbersRecord {
  int capacity = 0;
  uint32_t* numbers = nullptr;
};

// Kind 2.
struct SessionRowRecord {
  uint32_t number = 0;
  bool found = false;
  int hour = 0, minute = 0, second = 0;  // local time of connection
  std::string user_name;                 // at most 39 characters
  std::string client_address;
  TransferActivity activity = TransferActivity::kNone;
  int64_t bytes = 0;
  int64_t file_size = 0;
  int64_t download_rate = 0;
  std::string path;  // current path, lower-cased
};

// Kind 6.
struct ChangeNoticesRecord {
  bool on = false;
};

// Kind 12.
struct SessionTimesRecord {
  uint32_t number = 0;
  bool found = false;
  int connected_hours = 0, connected_minutes = 0, connected_seconds = 0;
  int idle_hours = 0, idle_minutes = 0, idle_seconds = 0;
  int64_t bytes_last_second = -1;
};

// Kind 13.
struct SessionDescriptionRecord {
  uint32_t number = 0;
  bool found = false;
  std::string text;
};

// Kind 14.
struct SessionCountersRecord {
  uint32_t number = 0;
  bool found = false;
  uint64_t bytes_down = 0;
  uint64_t bytes_up = 0;
  std::string path_or_command;
};

// Answers query `kind` into `record` (a record of that kind). Returns 1 when
// the kind is known, 0 for other kinds (the record is left alone).
int QuerySessions(int kind, void* record);

// Ends session `number` as the operator's kill: no reply, a running
// transfer fails as killed by the server; the destruction is posted
// (message 1025). False when the session is gone already.
bool KillSession(uint32_t number);

}  // namespace tovrik
