// TlsStream: the server end of one TLS connection over a non-blocking socket
// of the socket layer. Its records go through the layer's own send and
// receive calls, so a read or write that would block arms the socket's
// readiness event exactly as a plain one does: the handshake and every
// read and write are steps run on readiness events, never a wait.
//
// Owned by its RWinSocket; main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/net.h"
#include "socket/tls_context.h"

typedef struct ssl_st SSL;

namespace tovrik {

class TlsStream {
 public:
  enum class Result { kOk, kWouldBlock, kClosed, kFailed };

  // A control connection gets a fresh session token. A data connection
  // passes its control connection's stream: with `must_resume` it is
  // refused unless it resumes a session carrying that stream's token.
  TlsStream(std::shared_ptr<TlsContext> context, platform::SocketHandle handle,
            const TlsStream* control, bool must_resume);
  ~TlsStream();
  TlsStream(const TlsStream&) = delete;
  TlsStream& operator=(const TlsStream&) = delete;

  // One handshake step: kOk when done, kWouldBlock while it waits for the
  // peer, kFailed (with failure()) when it cannot complete.
  Result Handshake();
  bool handshaking() const { return handshaking_; }

  // Plaintext in and out. kClosed: the peer ended the stream.
  Result Read(void* buffer, size_t size, size_t* got);
  // A write that returned kWouldBlock must be retried with at least the
  // same length (the record already built goes first).
  Result Write(const void* data, size_t length, size_t* wrote);
  // Sends close_notify, as far as the socket takes it now.
  void Shutdown();

  // A read that waits for the socket to take data, or a write that waits
  // for data to come: the other direction's event must drive it.
  bool read_wants_write() const { return read_wants_write_; }
  bool write_wants_read() const { return write_wants_read_; }

  const std::string& failure() const { return failure_; }
  const std::shared_ptr<TlsContext>& context() const { return context_; }
  // Puts this connection's token into its current session (ticket hook).
  void StampSession();

 private:
  Result Failed(int ret, const char* what);
  bool ResumedOwnSession() const;

  std::shared_ptr<TlsContext> context_;
  platform::SocketHandle handle_;
  SSL* ssl_ = nullptr;
  std::string token_;
  bool must_resume_ = false;
  bool handshaking_ = true;
  bool read_wants_write_ = false;
  bool write_wants_read_ = false;
  platform::NetError last_error_ = platform::NetError::kOk;
  std::string failure_;

  friend struct TlsSocketBio;
};

}  // namespace tovrik
