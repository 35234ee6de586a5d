// Commands not built yet answer "502 Command not implemented.". Whoever
// builds a command removes its line here and defines it in its own file.
#include "session/rftps_com_interp.h"

namespace tovrik {

void RFTPSComInterp::CmdPort(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdPasv(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdRest(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdRetr(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdStor(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdAppe(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdStou(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdList(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdNlst(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdAbor(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdCwd(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdXcwd(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdCdup(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdPwd(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdMkd(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdXmkd(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdRmd(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdXrmd(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdDele(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdRnfr(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdRnto(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdSize(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdMdtm(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdAllo(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdStat(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdHelp(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdSyst(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdType(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdMode(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdStru(std::string_view) {
  Reply(1108);
}
void RFTPSComInterp::CmdSite(std::string_view) {
  Reply(1108);
}

void RFTPSComInterp::ContinueRetr(const std::string&) {}
void RFTPSComInterp::ContinueStor(const std::string&) {}
void RFTPSComInterp::ContinueAppe(const std::string&) {}
void RFTPSComInterp::ContinueStou(const std::string&) {}
void RFTPSComInterp::ContinueCwd(const std::string&) {}
void RFTPSComInterp::ContinueMkd(const std::string&) {}
void RFTPSComInterp::ContinueRmd(const std::string&) {}
void RFTPSComInterp::ContinueDele(const std::string&) {}
void RFTPSComInterp::ContinueRnto(const std::string&) {}
void RFTPSComInterp::ContinueSite(const std::string&) {}

}  // namespace tovrik
