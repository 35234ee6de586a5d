// TlsContext: the server side of TLS, built once from a certificate and a
// private key (PEM files) and shared by every connection that speaks TLS:
// the control connections after AUTH TLS or on the implicit port, and their
// data connections. TLS 1.2 is the lowest version; the cipher choice is the
// library's modern default.
//
// A data connection proves it belongs to its control connection by resuming
// that connection's TLS session: each control connection gets a random
// token that rides in its session (for TLS 1.3 and 1.2 tickets inside the
// ticket, for 1.2 session IDs in the cached session), and a data connection
// is accepted only when its resumed session carries the same token.
//
// Main thread only. Connections hold the context they were made from, so a
// reload that builds a new one leaves running sessions on the old one.
#pragma once

#include <memory>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;

namespace tovrik {

class TlsContext {
 public:
  // Loads the certificate chain and key; on failure returns nullptr and
  // says why in `*error` (one line).
  static std::shared_ptr<TlsContext> Load(const std::string& certificate_file,
                                          const std::string& key_file, std::string* error);
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;

  SSL_CTX* native() const { return ctx_; }

  // The process-wide context of the settings in force; nullptr when TLS is
  // not configured or the files did not load.
  static std::shared_ptr<TlsContext> Current();
  static void SetCurrent(std::shared_ptr<TlsContext> context);

 private:
  explicit TlsContext(SSL_CTX* ctx) : ctx_(ctx) {}
  SSL_CTX* ctx_;
};

}  // namespace tovrik
