#include "socket/tls_stream.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

#include <climits>

namespace tovrik {

// The BIO between OpenSSL and the socket layer's send and receive calls.
struct TlsSocketBio {
  static TlsStream* Stream(BIO* bio) { return static_cast<TlsStream*>(BIO_get_data(bio)); }

  static int Write(BIO* bio, const char* data, int length) {
    BIO_clear_retry_flags(bio);
    TlsStream* s = Stream(bio);
    size_t sent = 0;
    platform::NetError e = platform::Send(s->handle_, data, static_cast<size_t>(length), &sent);
    if (e == platform::NetError::kOk) return static_cast<int>(sent);
    if (e == platform::NetError::kWouldBlock)
      BIO_set_retry_write(bio);
    else
      s->last_error_ = e;
    return -1;
  }

  static int Read(BIO* bio, char* buffer, int size) {
    BIO_clear_retry_flags(bio);
    TlsStream* s = Stream(bio);
    size_t got = 0;
    platform::NetError e = platform::Receive(s->handle_, buffer, static_cast<size_t>(size), &got);
    if (e == platform::NetError::kOk) return static_cast<int>(got);  // 0: end of stream
    if (e == platform::NetError::kWouldBlock)
      BIO_set_retry_read(bio);
    else
      s->last_error_ = e;
    return -1;
  }

  static long Control(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

  static int Create(BIO* bio) {
    BIO_set_init(bio, 1);
    return 1;
  }

  static const BIO_METHOD* Method() {
    static BIO_METHOD* method = [] {
      BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "socket layer");
      BIO_meth_set_write(m, Write);
      BIO_meth_set_read(m, Read);
      BIO_meth_set_ctrl(m, Control);
      BIO_meth_set_create(m, Create);
      return m;
    }();
    return method;
  }
};

namespace {
constexpr size_t kTokenSize = 16;

std::string NewToken() {
  unsigned char bytes[kTokenSize];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

int ClampToInt(size_t n) {
  return n > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}
}  // namespace

TlsStream::TlsStream(std::shared_ptr<TlsContext> context, platform::SocketHandle handle,
                     const TlsStream* control, bool must_resume)
    : context_(std::move(context)),
      handle_(handle),
      token_(control ? control->token_ : NewToken()),
      must_resume_(control != nullptr && must_resume) {
  ssl_ = SSL_new(context_->native());
  if (ssl_ == nullptr) return;
  BIO* bio = BIO_new(TlsSocketBio::Method());
  BIO_set_data(bio, this);
  SSL_set_bio(ssl_, bio, bio);
  SSL_set_app_data(ssl_, this);
  SSL_set_accept_state(ssl_);
  // A TLS 1.3 ticket comes after the handshake, and an uploading client
  // never reads its data connection: the unread ticket would turn the
  // client's close into a reset that throws away the data not yet read
  // here. Data connections resume the control connection's session and
  // need no tickets of their own.
  if (control) SSL_set_num_tickets(ssl_, 0);
}

TlsStream::~TlsStream() {
  if (ssl_) SSL_free(ssl_);
}

void TlsStream::StampSession() {
  if (SSL_SESSION* session = SSL_get0_session(ssl_))
    SSL_SESSION_set1_ticket_appdata(session, token_.data(), token_.size());
}

bool TlsStream::ResumedOwnSession() const {
  if (!SSL_session_reused(ssl_)) return false;
  void* data = nullptr;
  size_t length = 0;
  SSL_SESSION* session = SSL_get0_session(ssl_);
  if (session == nullptr || SSL_SESSION_get0_ticket_appdata(session, &data, &length) != 1)
    return false;
  return length == token_.size() && !token_.empty() &&
         std::string(static_cast<const char*>(data), length) == token_;
}

TlsStream::Result TlsStream::Failed(int ret, const char* what) {
  int error = SSL_get_error(ssl_, ret);
  unsigned long library = ERR_peek_last_error();
  std::string reason;
  if (library != 0) {
    const char* text = ERR_reason_error_string(library);
    reason = text ? text : "protocol error";
  } else if (error == SSL_ERROR_ZERO_RETURN || (error == SSL_ERROR_SYSCALL && ret == 0) ||
             last_error_ == platform::NetError::kOk) {
    reason = "connection closed by the client";
  } else {
    reason = platform::NetErrorName(last_error_);
  }
  ERR_clear_error();
  failure_ = std::string(what) + ": " + reason;
  return Result::kFailed;
}

TlsStream::Result TlsStream::Handshake() {
  if (ssl_ == nullptr) {
    failure_ = "TLS handshake: no TLS state";
    return Result::kFailed;
  }
  if (!handshaking_) return Result::kOk;
  ERR_clear_error();
  int r = SSL_do_handshake(ssl_);
  if (r != 1) {
    int error = SSL_get_error(ssl_, r);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return Result::kWouldBlock;
    return Failed(r, "TLS handshake");
  }
  handshaking_ = false;
  // A TLS 1.2 session resumed by ID carries no ticket: the token goes into
  // the cached session itself.
  StampSession();
  if (must_resume_ && !ResumedOwnSession()) {
    failure_ = "TLS session of the control connection not resumed";
    return Result::kFailed;
  }
  return Result::kOk;
}

TlsStream::Result TlsStream::Read(void* buffer, size_t size, size_t* got) {
  *got = 0;
  read_wants_write_ = false;
  ERR_clear_error();
  size_t n = 0;
  int r = SSL_read_ex(ssl_, buffer, size, &n);
  if (r == 1) {
    *got = n;
    return Result::kOk;
  }
  switch (SSL_get_error(ssl_, r)) {
    case SSL_ERROR_WANT_READ:
      return Result::kWouldBlock;
    case SSL_ERROR_WANT_WRITE:
      read_wants_write_ = true;
      return Result::kWouldBlock;
    case SSL_ERROR_ZERO_RETURN:
      return Result::kClosed;
    default:
      return Failed(r, "TLS read");
  }
}

TlsStream::Result TlsStream::Write(const void* data, size_t length, size_t* wrote) {
  *wrote = 0;
  write_wants_read_ = false;
  ERR_clear_error();
  size_t n = 0;
  int r = SSL_write_ex(ssl_, data, static_cast<size_t>(ClampToInt(length)), &n);
  if (r == 1) {
    *wrote = n;
    return Result::kOk;
  }
  switch (SSL_get_error(ssl_, r)) {
    case SSL_ERROR_WANT_WRITE:
      return Result::kWouldBlock;
    case SSL_ERROR_WANT_READ:
      write_wants_read_ = true;
      return Result::kWouldBlock;
    default:
      return Failed(r, "TLS write");
  }
}

void TlsStream::Shutdown() {
  if (ssl_ == nullptr || handshaking_) return;
  ERR_clear_error();
  SSL_shutdown(ssl_);
  ERR_clear_error();
}

}  // namespace tovrik
