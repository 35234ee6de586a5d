// The decisions of the FTP-over-TLS commands (RFC 4217 on RFC 2228): what
// AUTH, PBSZ and PROT answer in each state, and whether a command needs a
// protected data connection. Pure functions of the session's TLS state; the
// session carries them out.
#pragma once

#include <string_view>

namespace tovrik {

// What the session knows about TLS when a command comes.
struct TlsCommandState {
  bool tls_available = false;  // a certificate and key are loaded
  bool control_protected = false;
  bool pbsz_given = false;
};

struct AuthDecision {
  int reply;
  bool start_tls;
};
// AUTH `mechanism` (TLS, its RFC 4217 forms TLS-C and TLS-P, and the older
// SSL, in any letter case).
AuthDecision DecideAuth(std::string_view mechanism, const TlsCommandState& state);

struct PbszDecision {
  int reply;
  bool accepted;
};
// PBSZ `size`: any decimal number is taken and answered with 0, the only
// buffer size TLS has.
PbszDecision DecidePbsz(std::string_view size, const TlsCommandState& state);

enum class DataProtection { kUnchanged, kClear, kPrivate };
struct ProtDecision {
  int reply;
  DataProtection protection;
};
// PROT `level`: C and P are the levels TLS offers; S and E are levels of
// other mechanisms (536); anything else is unknown (504).
ProtDecision DecideProt(std::string_view level, const TlsCommandState& state);

// Whether `command_line` opens a data connection (a transfer or a listing),
// which an account that requires TLS may do only under PROT P.
bool OpensDataConnection(std::string_view command_line);

}  // namespace tovrik
