// RWinSocket: one non-blocking TCP (or UDP) socket whose readiness events are
// turned into completed operations, each reported once to the owner as a
// posted notification: message (owner window, owner message) with
// wparam = (operation << 8) | status and lparam = the socket ID.
//
// Main thread only. Operations start and return at once; the work happens in
// the read and write steps run on readiness events, each moving at most one
// event budget (EventBudget()) with one system call. The owner may destroy
// the object at any time between messages; late events and lookup answers
// for it are dropped.
// Buffers passed to SendBlock, ReceiveBlock and DNSLookup must stay valid
// until the operation's notification arrives or the object is destroyed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/net.h"
#include "platform/resolver.h"
#include "socket/ws_status.h"

namespace tovrik {

class TlsContext;
class TlsStream;

struct SockStatus {
  bool initialised = false;
  bool open = false;
  bool listening = false;
  bool sending = false;
  bool receiving = false;
  bool connection_waiting = false;
  bool lookup_pending = false;
  int64_t bytes_sent = 0;
  int64_t bytes_received = 0;
  int connect_status = WS_OK;
  int listen_status = WS_OK;
  int send_status = WS_OK;
  int receive_status = WS_OK;
  int lookup_status = WS_OK;
};

class RWinSocket {
 public:
  // Bytes moved per readiness event each way while a speed limit is on: the
  // budgets are spent in small steps.
  static constexpr int64_t kChunkSize = 4096;
  // Bytes moved per readiness event each way otherwise. Every event moves
  // at most this much and the next event of the same socket queues behind
  // every other socket's, so one fast connection cannot starve the others;
  // 256 KiB is about 50 us of copying on loopback, large enough that the
  // system calls per megabyte stop mattering.
  static constexpr int64_t kEventBudget = 256 * 1024;
  // What the block transfers of all sockets together may move in one turn
  // of the loop: each step is this shared by the sockets that moved a
  // block in this second or the last (never below kMinBlockStep). With
  // many busy connections the steps shrink, so no connection is refilled
  // so far ahead of its client that the clients' receive buffers (grown to
  // different sizes), not the server, decide who gets how much; a turn
  // also stays short for the control connections queued behind it.
  static constexpr int64_t kTurnBudget = 1024 * 1024;
  static constexpr int64_t kMinBlockStep = 32 * 1024;
  static constexpr int kKindTcp = 7;
  static constexpr int kKindUdp = 6;
  static constexpr int kHostNameSize = 500;
  static constexpr int kLookupBufferSize = 1025;
  static constexpr int kHealthCheckSeconds = 180;
  static constexpr int kGracefulCloseSeconds = 15;
  // Messages of the layer's own window.
  static constexpr uint32_t kMsgReadiness = 1024;
  static constexpr uint32_t kMsgSocketService = 1026;
  static constexpr uint32_t kMsgSocketSoftClose = 1027;

  // The trace target: receives (trace tag or -1, line).
  using TraceSink = std::function<void(int tag, const std::string& line)>;

  RWinSocket(platform::WindowHandle notify_window, uint32_t notify_message, int kind = kKindTcp,
             int trace_tag = 0);
  virtual ~RWinSocket();
  RWinSocket(const RWinSocket&) = delete;
  RWinSocket& operator=(const RWinSocket&) = delete;

  // --- Layer ---
  // Starts the layer on the main loop; done by the first construction too.
  static bool SockLibStartup();
  static void SockLibCleanup();
  static bool Initialised();
  static const std::string& StackDescription();
  static uint32_t MaxSockets();
  static int LiveCount();
  // The trace target is taken only when `sink` is set; tracing is on only
  // with a target.
  static void SetTraceTarget(bool on, TraceSink sink);
  static void EnableTrace(bool on);
  static bool TraceOn();
  // Layer-wide speed limit (bytes per second, 0 or less = off).
  static void SetSpeedLimit(int64_t bytes_per_second);
  static int64_t SpeedLimit();
  // The last eight seconds' byte counts of all sockets together.
  static std::vector<int64_t> ThroughputHistory();
  // Runs the once-a-second tick now (the layer's timer calls it; tests may).
  static void Tick();

  // --- Connections ---
  int Listen(uint16_t port, bool reuse_address, const char* address);
  int AcceptHost(RWinSocket& listener);
  int CallHost(const char* host, uint16_t remote_port, uint16_t local_port = 0,
               const char* local_address = nullptr);
  int DisconnectHost(int delay_seconds);
  void Abort(int selector);

  // --- Data ---
  int SendBlock(const void* buffer, int64_t length, int64_t* sent_counter = nullptr);
  // Like SendBlock, but the bytes come from the open file `file_fd` at
  // `offset`, handed from the page cache to the socket by the kernel. The
  // descriptor must stay open until the notification. A file that ends
  // early ends the block early with WS_OK: `*sent_counter` says how much
  // went. TCP only.
  int SendFileBlock(int file_fd, int64_t offset, int64_t length, int64_t* sent_counter = nullptr);
  int ReceiveBlock(void* buffer, int64_t size, int64_t* received_counter = nullptr);
  // Like ReceiveBlock, but the block ends with the first read step that
  // brings anything: `*received_counter` says how much came (1 to `size`).
  // One notification per read instead of per buffer that fills up.
  int ReceiveSome(void* buffer, int64_t size, int64_t* received_counter = nullptr);
  // Like ReceiveSome, but the bytes go into the pipe `pipe_fd` (an upload
  // on its way to a file) instead of memory, and the block ends only once
  // `at_least` bytes (or `size`) have come, or with the peer's close: a
  // client that sends in pieces does not cost a file write per piece. The
  // pipe must have room for `size` bytes. Plain TCP only.
  int ReceiveSomeToPipe(int pipe_fd, int64_t size, int64_t at_least,
                        int64_t* received_counter = nullptr);
  int InitSendLine(int max_length);
  int SendLine(const char* text);
  int InitRecLine(int buffer_size, unsigned flags);
  int ReceiveLine(char* buffer, int buffer_size);
  int DNSLookup(char* text, int size);

  // --- TLS ---
  // Starts the server end of TLS on this open TCP connection. The handshake
  // runs on the socket's readiness events; sends and receives started
  // meanwhile wait for it and then move plaintext. A data connection names
  // its `control` connection (already under TLS): it shares that
  // connection's context and, with `must_resume`, is refused unless it
  // resumes that connection's TLS session. A failed handshake ends the
  // connection with WS_TlsFailed, the reason in TlsFailure().
  int StartTls(std::shared_ptr<TlsContext> context, const RWinSocket* control = nullptr,
               bool must_resume = false);
  // StartTls as soon as the send now running (the reply that announces TLS)
  // has left, within the same step, before anything is read; at once when
  // nothing is being sent.
  int StartTlsAfterSend(std::shared_ptr<TlsContext> context);
  bool TlsActive() const { return tls_ != nullptr; }
  const TlsStream* tls() const { return tls_.get(); }
  const std::string& TlsFailure() const { return tls_failure_; }

  // --- Settings ---
  // Seconds for listen, connect, send, receive, lookup: 1 or more sets, a
  // negative value means never, 0 keeps the current value.
  void SetTimeOut(int listen, int connect, int send, int receive, int lookup, bool auto_restart);
  // The five values as SetTimeOut stores them (-1 = never) and the flag.
  void GetTimeOut(int values[5], bool* auto_restart) const;
  void ResetTimeOut();
  void SetLocalSpeedLimit(int64_t bytes_per_second);
  void SetSocketOption(int option, int value);  // platform::SocketOption

  // --- Queries ---
  void GetSockStatus(SockStatus* status) const;
  uint16_t GetLocalPort() const;
  std::string GetPeerIP() const;
  std::string GetLocalIP() const;
  // Every address of this host, up to `capacity`; returns the first or "".
  std::string GetLocalIP(int capacity, std::vector<std::string>* addresses) const;
  uint32_t id() const { return id_; }
  int kind() const { return kind_; }
  bool IsOpen() const { return open_; }
  bool IsListening() const { return listening_; }
  bool IsSending() const { return sending_; }
  bool IsReceiving() const { return receiving_; }
  bool IsConnecting() const { return connecting_; }
  int IdleSeconds() const { return idle_seconds_; }
  int64_t BytesLastSecond() const { return bytes_last_second_; }
  platform::SocketHandle handle() const { return handle_; }
  void SetNotifyTarget(platform::WindowHandle window, uint32_t message) {
    notify_window_ = window;
    notify_message_ = message;
  }

 protected:
  // Called after every handled event with the operation (1..6), and by the
  // tick with WS_Timeout after a time-out and WS_TimerTick once a second.
  virtual void OnSocketEvent(int code) { (void)code; }

 private:
  friend class SocketLayer;
  enum TimeoutIndex { kListen = 0, kConnect, kSend, kReceive, kLookup, kTimeoutCount };

  // Events and steps.
  void OnReadiness(uint32_t event, platform::NetError error);
  // TLS steps (rwin_socket_tls.cc): false when the event was not theirs.
  bool TlsReadiness(uint32_t event, platform::NetError error);
  void HandshakeStep(platform::NetError error);
  platform::NetError TlsReceive(char* buffer, int64_t size, size_t* received);
  platform::NetError TlsSend(const char* data, int64_t chunk, size_t* sent);
  bool WriteStep(platform::NetError error);  // false: parked on a spent budget
  bool ReadStep(platform::NetError error);
  void AcceptEvent(platform::NetError error);
  void ConnectEvent(platform::NetError error);
  void CloseEvent(platform::NetError error);
  void FinishClose(int status);
  int ConnectStep(bool after_lookup);
  bool UsableBindAddress() const;
  bool NeedsBind() const;
  platform::Endpoint LocalEndpoint() const;
  void LookupComplete(platform::NetError error);
  void PerSocketTick();
  bool TickTimeouts();
  void Notify(int operation, int status);
  void PostSelf(uint32_t event);
  void HardClose();
  int CreateHandle(platform::AddressFamily family = platform::AddressFamily::kIpv4);
  // The listening socket of every address: IPv6 taking IPv4 peers too, or
  // IPv4 alone on a host without IPv6.
  int CreateAnyAddressHandle(uint16_t port, platform::Endpoint* bind_to);
  int64_t CapToBudgets(int64_t chunk) const;
  // The most one step may move; `block` for a block transfer's step, which
  // also counts the socket among this turn's movers.
  int64_t EventBudget(bool block);
  int StartSend(int64_t length, int64_t* sent_counter);
  void CountTraffic(int64_t n);
  void LineScan(int64_t n);
  void EndSend(int status);
  void EndReceive(int status);
  int StartReceive(void* buffer, int64_t size, int64_t* received_counter, bool some);
  bool Reached(int index) const;
  void RestartCounters(int index);
  void Trace(const char* format, ...) const __attribute__((format(printf, 2, 3)));

  // Identity and owner.
  uint32_t id_;
  int trace_tag_;
  int kind_;
  platform::SocketHandle handle_ = platform::kInvalidSocket;
  platform::WindowHandle notify_window_;
  uint32_t notify_message_;
  RWinSocket* next_ = nullptr;
  RWinSocket* prev_ = nullptr;
  uint64_t mover_second_ = 0;  // the layer second it last moved a block in (0 = never)

  // Time-outs (seconds; -1 = never) and their elapsed counters.
  int timeouts_[kTimeoutCount] = {-1, 120, 120, -1, 120};
  int elapsed_[kTimeoutCount] = {0, 0, 0, 0, 0};
  bool auto_restart_ = true;
  int idle_seconds_ = 0;
  int delayed_close_ = 0;

  // Traffic and the socket's own speed limit.
  int64_t bytes_this_second_ = 0;
  int64_t bytes_last_second_ = 0;
  bool local_limit_on_ = false;
  int64_t local_limit_ = 0;
  int64_t local_budget_ = 0;

  // Close state.
  bool close_pending_ = false;
  int close_status_ = WS_OK;
  bool graceful_started_ = false;
  int64_t graceful_start_s_ = 0;
  bool close_retry_ = false;

  // Listening and connection.
  bool listening_ = false;
  bool connection_waiting_ = false;
  int listen_status_ = WS_OK;
  int health_countdown_ = kHealthCheckSeconds;
  bool open_ = false;

  // Connecting.
  bool connecting_ = false;
  bool resolved_ = false;
  platform::Endpoint remote_;
  int connect_status_ = WS_OK;
  uint16_t bind_port_ = 0;
  std::optional<platform::Endpoint> bind_address_;  // the local address asked for
  std::unique_ptr<char[]> host_name_;

  // Lookup.
  bool lookup_pending_ = false;
  int lookup_status_ = WS_OK;
  std::unique_ptr<char[]> lookup_buffer_;
  char* lookup_target_ = nullptr;
  int lookup_target_size_ = 0;
  bool connect_after_lookup_ = false;
  bool lookup_internal_ = false;
  bool lookup_by_address_ = false;
  platform::LookupRequest lookup_request_ = 0;

  // Send side.
  bool sending_ = false;
  bool line_send_ = false;
  int send_status_ = WS_OK;
  const char* send_position_ = nullptr;
  int send_file_ = -1;  // the file of SendFileBlock, -1 for a memory block
  int64_t send_file_offset_ = 0;
  int64_t send_remaining_ = 0;
  int64_t send_total_ = 0;
  int64_t bytes_sent_ = 0;
  int64_t* sent_counter_ = nullptr;
  std::unique_ptr<char[]> send_line_;
  int send_line_max_ = 0;

  // Receive side.
  bool receiving_ = false;
  bool line_receive_ = false;
  bool receive_some_ = false;     // the block ends with the first read that brings data
  int64_t receive_at_least_ = 1;  // ... that brings the held bytes to this
  bool line_available_ = false;
  bool keep_alive_ = false;
  int receive_status_ = WS_OK;
  char* receive_start_ = nullptr;
  int receive_pipe_ = -1;     // ReceiveSomeToPipe's pipe; -1 when into memory
  int64_t receive_held_ = 0;  // bytes held from receive_start_
  int64_t receive_size_ = 0;
  int64_t bytes_received_ = 0;
  int64_t* received_counter_ = nullptr;
  std::unique_ptr<char[]> receive_line_;
  platform::Endpoint udp_sender_;

  // TLS.
  std::unique_ptr<TlsStream> tls_;
  std::shared_ptr<TlsContext> tls_after_send_;
  int64_t tls_write_pending_ = 0;
  bool close_after_handshake_ = false;
  int close_after_handshake_seconds_ = 0;  // length a blocked TLS write must be retried with
  std::string tls_failure_;
};

}  // namespace tovrik
