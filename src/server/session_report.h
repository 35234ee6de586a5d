// SessionReport: what a session tells the user information window about
// itself, taken at the moment of the question. The session queries (message
// 1032, session_queries.h) answer from it.
//
// Plain data.
#pragma once

#include <cstdint>
#include <string>

namespace tovrik {

// What the session's data connection is doing.
enum class TransferActivity : uint8_t {
  kNone,
  kConnectingSend,     // a download waits for its data connection
  kConnectingReceive,  // an upload waits for its data connection
  kConnectingList,     // a listing waits for its data connection
  kSending,            // a file goes to the client
  kReceiving,          // a file comes from the client
  kListing,            // listing lines go to the client
};

struct SessionReport {
  int64_t connect_wall_time = 0;  // seconds since 1970
  std::string user_name;          // upper case; empty before USER
  std::string client_address;
  TransferActivity activity = TransferActivity::kNone;
  int64_t transfer_bytes = 0;  // of the running transfer; 0 when none
  int64_t file_size = 0;       // of the file being sent; 0 when unknown
  int64_t download_rate = 0;   // bytes per second of a running download
  std::string current_path;    // as the client sees it, lower-cased
  int64_t connected_seconds = 0;
  int64_t idle_seconds = 0;
  // The data connection's bytes in the last second: -1 when no transfer
  // runs, 0 while a transfer has no data socket.
  int64_t bytes_last_second = -1;
  std::string description;  // at most 512 characters
  uint64_t bytes_down = 0;  // including the running transfer
  uint64_t bytes_up = 0;
  // During a transfer its path, else the last command; lower-cased, at most
  // 512 characters, empty before login.
  std::string path_or_command;
};

}  // namespace tovrik
