// The commands of today's clients: FEAT and OPTS (RFC 2389), EPSV and EPRT
// (RFC 2428) and HOST (RFC 7151).

#include "config/global_settings.h"
#include "log/text_ids.h"
#include "session/command_table.h"
#include "session/extended_port.h"
#include "session/feature_list.h"
#include "session/rftps_com_interp.h"
#include "util/ascii_case.h"

namespace tovrik {

namespace {

// Offset given to CommandArgument: the length of the four-letter command words handled in this
// file.
constexpr size_t kWordColumn = 4;

using OptsHandler = void (RFTPSComInterp::*)(std::string_view options);

struct OptsEntry {
  std::string_view command;
  OptsHandler handler;
};

// Gives the text up to the first blank or tab, or the whole text when there is none.
std::string_view FirstWord(std::string_view text) {
  return text.substr(0, text.find_first_of(" \t"));
}

}  // namespace

void RFTPSComInterp::CmdFeat(std::string_view) {
  // Each feature line goes out as its own reply, and the list depends on whether TLS is offered.
  for (const std::string& line : FeatReplyLines(TlsOffered())) SendReply(line);
}

void RFTPSComInterp::CmdOpts(std::string_view line) {
  // The commands that take options.
  static constexpr OptsEntry kOptions[] = {
      {"UTF8", &RFTPSComInterp::OptsUtf8},
      {"MLST", &RFTPSComInterp::OptsMlst},
  };
  // For "OPTS UTF8 ON", the argument is "UTF8 ON" and the command word is "UTF8"; the handler then
  // gets what follows that word.
  const std::string_view argument = CommandArgument(line, kWordColumn);
  const std::string_view command = FirstWord(argument);
  for (const OptsEntry& e : kOptions) {
    // The command word is matched ignoring case; an unknown or empty word gets "not understood".
    if (EqualsIgnoringCase(command, e.command)) {
      (this->*e.handler)(CommandArgument(argument, command.size()));
      return;
    }
  }
  Reply(kReplyOptsNotUnderstood);
}

// Names on disk are bytes and go out as they are, so UTF-8 needs no switch;
// the answer tells the client its names are taken as sent.
void RFTPSComInterp::OptsUtf8(std::string_view options) {
  if (EqualsIgnoringCase(options, "ON")) return Reply(kReplyOptsUtf8On);
  if (EqualsIgnoringCase(options, "OFF")) return Reply(kReplyOptsUtf8Off);
  Reply(kReplyOptsNotUnderstood);
}

void RFTPSComInterp::CmdHost(std::string_view line) {
  // HOST is accepted only in kNotLoggedIn; in any other state it is answered as coming after USER.
  if (state_ != SessionState::kNotLoggedIn) return Reply(kReplyHostAfterUser);
  const std::string_view name = CommandArgument(line, kWordColumn);
  // The name must be a single non-empty word.
  if (name.empty() || name.find_first_of(" \t") != std::string_view::npos)
    return Reply(kReplyHostSyntaxError);
  // Every name reaches the one site this server has.
  Reply(kReplyHostAccepted);
}

void RFTPSComInterp::CmdEpsv(std::string_view line) {
  const EpsvRequest request = ParseEpsvArgument(CommandArgument(line, kWordColumn));
  const NetProtocol own = ProtocolOfAddress(connection_.local_ip);
  if (request.status == ExtendedStatus::kSyntax) return Reply(kReplyEpsvSyntaxError);
  // An unsupported or mismatching protocol is refused, and the reply names the protocol number of
  // this connection's own address.
  if (request.status == ExtendedStatus::kUnsupported ||
      (request.protocol != NetProtocol::kNone && request.protocol != own))
    return Reply(kReplyEpsvProtocolNotSupported, static_cast<int>(own));
  // After EPSV ALL, PORT, PASV and EPRT are refused for the rest of the session.
  if (request.all) {
    channel_.set_epsv_only();
    return Reply(kReplyEpsvAllOkay);
  }
  const uint16_t port = OpenPassiveListener();
  if (port == 0) return Reply(kReplyEpsvCannotListen);
  Reply(kReplyEpsvEntering, static_cast<unsigned>(port));
}

void RFTPSComInterp::CmdEprt(std::string_view line) {
  if (channel_.epsv_only()) return Reply(kReplyNotAfterEpsvAll, "EPRT");
  const EprtTarget target = ParseEprtArgument(CommandArgument(line, kWordColumn));
  if (target.status == ExtendedStatus::kSyntax) return Reply(kReplyEprtSyntaxError);
  if (target.status == ExtendedStatus::kUnsupported) return Reply(kReplyEprtProtocolNotSupported);
  // Syntax and protocol errors were already answered above, so only kBounce is refused here.
  switch (channel_.SetExtendedTarget(target.address, target.port, connection_.client_ip,
                                     ProcessGlobalSettings().block_ftp_bounce_attack)) {
    case DataChannel::PortResult::kBounce:
      return Reply(kReplyEprtAddressNotClient);
    default:
      return Reply(kReplyEprtOkay);
  }
}

// Returns 0 when no listener can be opened, and callers treat that as failure. An existing
// listener is first torn down through OnDataClosed, which also ends any pending transfer as
// failed.
uint16_t RFTPSComInterp::OpenPassiveListener() {
  channel_.set_passive_mode(false);
  if (channel_.listening()) OnDataClosed(WS_Error);
  return channel_.OpenPassive(control_->GetLocalIP(),
                              ParsePassivePortRange(ProcessGlobalSettings().passive_port_range));
}

}  // namespace tovrik
