// DataChannel: a session's data connection and everything that leads to it:
// the client's PORT target (with the bounce check), the passive listening
// socket of PASV, the active connect, the accept of a passive connection,
// their time-outs, and the state of the data connection.
//
// This is the one place that creates and drops data sockets, so a layer
// that wraps the data stream (TLS) sits here. Every socket it creates is
// registered with the session registry under the owning session, which
// routes the sockets' notifications back to it.
//
// Invariants: at most one data and one passive socket; `passive_mode()`
// only while a passive socket listens or its connection is being taken.
//
// Owned by its session; main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/event_loop.h"
#include "session/passive_ports.h"
#include "session/session_types.h"
#include "socket/rwin_socket.h"

namespace tovrik {

class ServerSession;

class DataChannel {
 public:
  DataChannel(ServerSession* owner, platform::WindowHandle main_window);
  ~DataChannel();
  DataChannel(const DataChannel&) = delete;
  DataChannel& operator=(const DataChannel&) = delete;

  // The target of a connection without PORT: `client_ip`, at the control
  // connection's local port; connections leave from that port minus one.
  void UseDefaultTarget(const std::string& client_ip, uint16_t control_port);

  enum class PortResult { kOk, kSyntax, kBounce };
  // PORT: takes the target from `line` ("PORT h1,h2,h3,h4,p1,p2"). With
  // `block_bounce` a target other than `client_ip` is refused and the
  // previous target kept. Ends passive mode either way but on a syntax error.
  PortResult SetActiveTarget(std::string_view line, const std::string& client_ip,
                             bool block_bounce);
  // EPRT: the target `address` (as CanonicalAddressText shows it, either
  // family) and `port`, with the bounce check and passive mode as for PORT.
  PortResult SetExtendedTarget(const std::string& address, uint16_t port,
                               const std::string& client_ip, bool block_bounce);

  // PASV and EPSV: a new passive socket listens on `local_ip`, at a port of
  // `range` when one is given, else any port. Returns its port, or 0 when it
  // could not listen (passive mode is then off).
  uint16_t OpenPassive(const std::string& local_ip,
                       const std::optional<PassivePortRange>& range = std::nullopt);
  // Connects to the target from `local_ip`; when the fixed source port is
  // refused, tries again from any port and says so in `*used_any_port`.
  // Returns the socket status; on failure no data socket is left.
  int OpenActive(const std::string& local_ip, bool* used_any_port);
  // The passive socket's accept notification with `*status`: takes the
  // connection (updating `*status`) and ends passive mode. False when the
  // notification is to be ignored: nobody was calling, or with
  // `block_bounce` the caller is not `client_ip` (passive mode goes on).
  bool AcceptPassive(int* status, const std::string& client_ip, bool block_bounce);

  // A connection that never comes gives up after `seconds`.
  void ArmConnectTimeout(int seconds);
  // The time-outs of a running transfer.
  void ArmTransferTimeouts(int seconds);

  void DropData() { Drop(data_); }
  void DropPassive() { Drop(passive_); }
  void DropAll() {
    Drop(data_);
    Drop(passive_);
  }

  // The port active connections leave from (the fixed one, tried first).
  uint16_t source_port() const { return source_port_; }
  bool listening() const { return passive_ != nullptr; }
  bool IsDataSocket(uint32_t id) const { return data_ && data_->id() == id; }
  bool IsPassiveSocket(uint32_t id) const { return passive_ && passive_->id() == id; }
  RWinSocket* data() { return data_.get(); }
  const RWinSocket* data() const { return data_.get(); }

  // After "EPSV ALL" only EPSV may set up data connections (RFC 2428).
  bool epsv_only() const { return epsv_only_; }
  void set_epsv_only() { epsv_only_ = true; }

  bool passive_mode() const { return passive_mode_; }
  void set_passive_mode(bool on) { passive_mode_ = on; }

  DataState state() const { return state_; }
  void set_state(DataState state) { state_ = state; }
  // A transfer command waits for its connection.
  bool awaiting() const {
    return state_ == DataState::kAwaitSend || state_ == DataState::kAwaitReceive ||
           state_ == DataState::kAwaitList;
  }
  // A file is moving (not a listing).
  bool moving_file() const {
    return state_ == DataState::kSendingFile || state_ == DataState::kReceivingFile;
  }

  // Whether a download may go from the file straight to the data socket
  // (the kernel's zero-copy send): only binary data (TYPE I) from a regular
  // file over a plain stream, and no speed limit, whose budget is spent in
  // small steps. A layer that wraps the data stream (TLS) turns it off
  // here; everything else then takes the read-and-send path.
  bool CanSendFromFile(bool ascii, bool regular_file) const;
  // Whether an upload may go from the socket to the file without a copy
  // through the process: no TLS on the connection and no speed limit (whose
  // small steps need the ordinary reads).
  bool CanReceiveToFile() const;

  // Bytes per second for data sockets; 0 is no limit.
  void set_speed_limit(int64_t limit) { speed_limit_ = limit; }
  int64_t speed_limit() const { return speed_limit_; }

 private:
  std::unique_ptr<RWinSocket> NewSocket();
  bool ListenInRange(const std::string& local_ip, const PassivePortRange& range);
  void Drop(std::unique_ptr<RWinSocket>& socket);

  ServerSession* owner_;
  platform::WindowHandle main_window_;
  std::unique_ptr<RWinSocket> data_;
  std::unique_ptr<RWinSocket> passive_;
  std::string target_address_;
  uint16_t target_port_ = 0;
  uint16_t source_port_ = 0;
  bool passive_mode_ = false;
  bool epsv_only_ = false;
  DataState state_ = DataState::kDataIdle;
  int64_t speed_limit_ = 0;
};

}  // namespace tovrik
