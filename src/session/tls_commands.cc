#include "session/tls_commands.h"

#include "log/text_ids.h"
#include "util/ascii_case.h"

namespace tovrik {

namespace {
bool IsDecimal(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}
}  // namespace

AuthDecision DecideAuth(std::string_view mechanism, const TlsCommandState& state) {
  bool known = false;
  for (std::string_view m : {"TLS", "TLS-C", "TLS-P", "SSL"})
    if (EqualsIgnoringCase(mechanism, m)) known = true;
  if (!known) return {kReplyAuthNotSupported, false};
  if (state.control_protected) return {kReplyAuthAlreadyProtected, false};
  if (!state.tls_available) return {kReplyAuthTlsUnavailable, false};
  return {kReplyAuthTlsOkay, true};
}

PbszDecision DecidePbsz(std::string_view size, const TlsCommandState& state) {
  if (!state.control_protected) return {kReplyPbszNeedsAuth, false};
  if (!IsDecimal(size)) return {kReplyPbszSyntaxError, false};
  return {kReplyPbszOkay, true};
}

ProtDecision DecideProt(std::string_view level, const TlsCommandState& state) {
  if (!state.control_protected || !state.pbsz_given)
    return {kReplyProtNeedsPbsz, DataProtection::kUnchanged};
  if (EqualsIgnoringCase(level, "C")) return {kReplyProtOkay, DataProtection::kClear};
  if (EqualsIgnoringCase(level, "P")) return {kReplyProtOkay, DataProtection::kPrivate};
  if (EqualsIgnoringCase(level, "S") || EqualsIgnoringCase(level, "E"))
    return {kReplyProtNotSupported, DataProtection::kUnchanged};
  return {kReplyProtUnknownLevel, DataProtection::kUnchanged};
}

// Matched by prefix, as the dispatcher matches command words.
bool OpensDataConnection(std::string_view line) {
  for (std::string_view w : {"RETR", "STOR", "APPE", "STOU", "LIST", "NLST", "MLSD"})
    if (StartsWithIgnoringCase(line, w)) return true;
  return false;
}

}  // namespace tovrik
