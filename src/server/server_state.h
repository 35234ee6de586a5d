// Process-wide server state shared by the server object, admission and the
// sessions: the on-line and exit-pending switches, the socket options of new
// connections, the packet time-out, the user limit and the counters the
// console shows. Also the links to the console (status fields, title, change
// notices, exit request), installed by the application.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tovrik {

struct SocketOptions {
  // -1 leaves the system default; order of application: inline OOB,
  // keep-alive, no delay, send buffer, receive buffer.
  int inline_oob = -1;
  int keep_alive = -1;
  int no_nagle = -1;
  int send_buffer = -1;
  int receive_buffer = -1;
  // Data connections only: the socket counts as writable when fewer unsent
  // bytes than this wait in its buffer (0 leaves the stack's default).
  int not_sent_lowat = 0;
};

struct ServerCounters {
  uint32_t next_session_number = 1;
  int sessions = 0;
  uint64_t logins = 0;
  uint64_t failed_logins = 0;  // each logged "Login failed" line
  int anonymous_sessions = 0;
  int uploads_in_progress = 0;
  int downloads_in_progress = 0;
  double kb_uploaded = 0;
  double kb_downloaded = 0;
  uint64_t files_uploaded = 0;
  uint64_t files_downloaded = 0;
  int64_t start_time = 0;
  uint32_t hour_counts[24] = {};
  int last_hour = 1;
};

// Status bar fields sent to the console.
enum StatusField : int {
  kStatusSockets = 0,
  kStatusUsers = 2,
  kStatusUserLimit = 3,
  kStatusTransfers = 4,
  kStatusThroughput = 5,
  kStatusListening = 7,
};

struct ServerState {
  bool online = true;
  bool exit_pending = false;
  bool security_off = false;
  bool block_anti_timeout = false;
  bool ip_names_logged = true;
  SocketOptions socket_options;
  int packet_timeout = 300;
  int max_users = -1;
  ServerCounters counters;

  // Console links; unset links do nothing.
  std::function<void(int field, int64_t value, int64_t value2)> status_update;
  std::function<void(int sessions)> set_title;
  std::function<void(int code, uint32_t session_number)> change_notice;
  // Code 11 of the change notices: a command or reply line "(%06u) text".
  std::function<void(const std::string& line)> tracking_line;
  // The user information window asked for the change notices (query kind 6).
  bool change_notices_on = false;
  std::function<void()> request_exit;
  // Each time every listener being built has succeeded or given up after
  // its retries, with the number of listeners now open.
  std::function<void(size_t listening)> listeners_settled;
};

ServerState& Server();

// Change notice codes (message 1035).
enum ChangeNoticeCode : int {
  kNoticeSessionCreated = 3,
  kNoticeSessionDestroyed = 4,
  kNoticeCommandHandled = 5,
  kNoticeTrackingLine = 11,
  kNoticeHostNameKnown = 13,
};
// Tells the console of a change of session `number`, only while the
// notices are switched on.
void NotifySessionChange(int code, uint32_t number);
// Hands a command or reply line to the tracking view, only while the
// notices are switched on.
void NotifyTrackingLine(const std::string& line);

// Number of sessions in the last 24 hour slots touched.
uint32_t SessionsLast24Hours();
// Counts a new connection in the hour-of-day counters (local hour `hour`).
void CountConnectionHour(int hour);

}  // namespace tovrik
