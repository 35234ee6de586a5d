#include "socket/tls_context.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "socket/tls_stream.h"

namespace tovrik {

namespace {

std::shared_ptr<TlsContext>& CurrentSlot() {
  static std::shared_ptr<TlsContext> current;
  return current;
}

std::string LastLibraryError() {
  unsigned long e = ERR_peek_last_error();
  ERR_clear_error();
  if (e == 0) return "unknown error";
  char text[256];
  ERR_error_string_n(e, text, sizeof text);
  return text;
}

// Every ticket the server issues carries the token of the connection it is
// issued on (a data connection's token is its control connection's).
int OnTicketGenerated(SSL* ssl, void*) {
  if (auto* stream = static_cast<TlsStream*>(SSL_get_app_data(ssl))) stream->StampSession();
  return 1;
}

SSL_TICKET_RETURN OnTicketDecrypted(SSL*, SSL_SESSION*, const unsigned char*, size_t,
                                    SSL_TICKET_STATUS status, void*) {
  switch (status) {
    case SSL_TICKET_SUCCESS:
      return SSL_TICKET_RETURN_USE;
    case SSL_TICKET_SUCCESS_RENEW:
      return SSL_TICKET_RETURN_USE_RENEW;
    case SSL_TICKET_EMPTY:
    case SSL_TICKET_NO_DECRYPT:
      return SSL_TICKET_RETURN_IGNORE_RENEW;
    default:
      return SSL_TICKET_RETURN_IGNORE;
  }
}

// TLS 1.2 suites with forward secrecy and authenticated encryption only;
// TLS 1.3 suites are the library's defaults, all of them modern.
constexpr const char* kTls12Ciphers =
    "ECDHE+AESGCM:ECDHE+CHACHA20:DHE+AESGCM:DHE+CHACHA20:!aNULL:!eNULL";
constexpr unsigned char kSessionIdContext[] = "ftp-data";

}  // namespace

std::shared_ptr<TlsContext> TlsContext::Load(const std::string& certificate_file,
                                             const std::string& key_file, std::string* error) {
  ERR_clear_error();
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (ctx == nullptr) {
    *error = LastLibraryError();
    return nullptr;
  }
  std::shared_ptr<TlsContext> context(new TlsContext(ctx));
  if (SSL_CTX_use_certificate_chain_file(ctx, certificate_file.c_str()) != 1) {
    *error = "certificate " + certificate_file + ": " + LastLibraryError();
    return nullptr;
  }
  if (SSL_CTX_use_PrivateKey_file(ctx, key_file.c_str(), SSL_FILETYPE_PEM) != 1) {
    *error = "private key " + key_file + ": " + LastLibraryError();
    return nullptr;
  }
  if (SSL_CTX_check_private_key(ctx) != 1) {
    *error = "private key " + key_file + " does not match certificate " + certificate_file;
    return nullptr;
  }
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  SSL_CTX_set_cipher_list(ctx, kTls12Ciphers);
  SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE |
                               SSL_OP_IGNORE_UNEXPECTED_EOF | SSL_OP_NO_COMPRESSION);
  // Writes return after each record (the socket layer spends its per-event
  // budget in several calls) and may be retried from a moved buffer.
  SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  SSL_CTX_set_read_ahead(ctx, 1);
  SSL_CTX_set_session_id_context(ctx, kSessionIdContext, sizeof kSessionIdContext - 1);
  SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_SERVER);
  SSL_CTX_set_session_ticket_cb(ctx, OnTicketGenerated, OnTicketDecrypted, nullptr);
  return context;
}

TlsContext::~TlsContext() {
  SSL_CTX_free(ctx_);
}

std::shared_ptr<TlsContext> TlsContext::Current() {
  return CurrentSlot();
}

void TlsContext::SetCurrent(std::shared_ptr<TlsContext> context) {
  CurrentSlot() = std::move(context);
}

}  // namespace tovrik
