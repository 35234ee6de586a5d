// The session's values for message variables, message files, the greeting
// and the sign-off.
#include "config/global_settings.h"
#include "paths/client_view_path.h"
#include "session/messages/expand_variables.h"
#include "session/messages/message_replies.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

std::string SessionVariables::CurrentDirectoryView() const {
  PathContext paths = MakePathContext(login_.home_dir(), login_.current_dir(),
                                      login_.relative_paths(), ProcessGlobalSettings());
  return ClientViewPath(login_.current_dir(), paths);
}

// The ratio and quota objects answer through account queries, which do not
// change what the session shows; reading them is logically const.
double SessionVariables::RatioCredit() const {
  return const_cast<RFTPRatios&>(stats_.ratios()).Credit();
}
int64_t SessionVariables::QuotaUsed() const {
  return const_cast<RFTPQuota&>(stats_.quota()).Used();
}
int64_t SessionVariables::QuotaMax() const {
  return const_cast<RFTPQuota&>(stats_.quota()).Max();
}

std::string RFTPSComInterp::ExpandSessionVariables(std::string_view text) const {
  return ExpandVariables(text, Variables());
}

void RFTPSComInterp::SendReplies(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) SendReply(line);
}

bool RFTPSComInterp::SendMessageFile(const std::string& name, int code) {
  auto lines = MessageFileReplyLines(name, Paths(), code, Variables());
  if (!lines) return false;
  SendReplies(*lines);
  return true;
}

void RFTPSComInterp::SendGreeting() {
  SendReplies(GreetingReplyLines(Variables()));
}

void RFTPSComInterp::SendSignoff() {
  SendReplies(SignoffReplyLines(Variables()));
}

void RFTPSComInterp::SendTextLines(std::string_view text) {
  SendReplies(TextReplyLines(text, Variables()));
}

}  // namespace tovrik
