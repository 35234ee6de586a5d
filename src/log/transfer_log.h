// The transfer log (GLOBAL TransferLog): one line per file transfer in the
// xferlog format that FTP log analysers read, fields separated by single
// blanks:
//
//   current-time     "Sun Dec 13 08:50:00 2026" (local time, day padded
//                    with a blank as ctime(3) writes it)
//   transfer-time    whole seconds, rounded up, at least 1
//   remote-host      the client's numeric address
//   file-size        the bytes actually moved
//   filename         the file's path on this host; blanks become "_"
//   transfer-type    a (ASCII) or b (binary)
//   special-action   _ (none)
//   direction        o (download) or i (upload)
//   access-mode      a (anonymous) or r (real user)
//   username         the user name; for anonymous the e-mail address given
//   service-name     ftp
//   auth-method      0 (none)
//   auth-user-id     *
//   completion       c (complete) or i (incomplete)
//
// Listings are no file transfers and are never written.
//
// Pure formatting; the write follows the thread rules of the log (main
// thread).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace tovrik {

struct TransferRecord {
  std::time_t end_time = 0;
  int64_t elapsed_ms = 0;
  std::string remote_host;
  int64_t bytes = 0;
  std::string host_path;
  bool ascii = false;
  bool upload = false;
  bool anonymous = false;
  std::string user;  // the e-mail address given for anonymous
  bool complete = true;
};

// The line without its line end.
std::string FormatXferlogLine(const TransferRecord& record);

// Appends the line to the transfer log `config_path` (as written in the
// configuration file); nothing for an empty name. False when the write
// failed.
bool AppendTransferLog(const std::string& config_path, const TransferRecord& record);

}  // namespace tovrik
