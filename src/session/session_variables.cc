// The session's values for message variables, message files, the greeting
// and the sign-off.
#include "session/messages/expand_variables.h"
#include "session/messages/message_replies.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

std::string RFTPSComInterp::CurrentDirectoryView() const {
  return ClientView(login_.current_dir());
}

// The ratio and quota objects answer through account queries, which do not
// change what the session shows; reading them is logically const.
double RFTPSComInterp::RatioCredit() const {
  return const_cast<RFTPRatios&>(stats_.ratios()).Credit();
}
int64_t RFTPSComInterp::QuotaUsed() const {
  return const_cast<RFTPQuota&>(stats_.quota()).Used();
}
int64_t RFTPSComInterp::QuotaMax() const {
  return const_cast<RFTPQuota&>(stats_.quota()).Max();
}

std::string RFTPSComInterp::ExpandSessionVariables(std::string_view text) const {
  return ExpandVariables(text, *this);
}

void RFTPSComInterp::SendReplies(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) SendReply(line);
}

bool RFTPSComInterp::SendMessageFile(const std::string& name, int code) {
  auto lines = MessageFileReplyLines(name, Paths(), code, *this);
  if (!lines) return false;
  SendReplies(*lines);
  return true;
}

void RFTPSComInterp::SendGreeting() {
  SendReplies(GreetingReplyLines(*this));
}

void RFTPSComInterp::SendSignoff() {
  SendReplies(SignoffReplyLines(*this));
}

void RFTPSComInterp::SendTextLines(std::string_view text) {
  SendReplies(TextReplyLines(text, *this));
}

}  // namespace tovrik
