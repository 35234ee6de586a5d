// Reading command lines, dispatching them and sending replies.

#include "config/ini_file.h"
#include "log/log_message.h"
#include "log/text_ids.h"
#include "platform/clock.h"
#include "server/rftps_manager.h"
#include "server/server_state.h"
#include "session/command_table.h"
#include "session/rftps_com_interp.h"
#include "tovrik/hook_event.h"
#include "util/ascii_case.h"
#include "util/trim.h"

namespace tovrik {

namespace {

// Drops Telnet commands: IAC + (0xF0..0xFE) goes, IAC IAC becomes one 0xFF.
void StripTelnet(std::string& line) {
  size_t out = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    auto c = static_cast<unsigned char>(line[i]);
    if (c == 0xFF && i + 1 < line.size()) {
      auto next = static_cast<unsigned char>(line[i + 1]);
      if (next >= 0xF0 && next <= 0xFE) {
        ++i;
        continue;
      }
      if (next == 0xFF) ++i;
    }
    line[out++] = static_cast<char>(c);
  }
  line.resize(out);
}

std::string SessionText(uint32_t number, std::string_view text) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "(%06u) ", number);
  return prefix + std::string(text);
}

// The command as the log shows it: a password (PASS, unless anonymous,
// whose password is an address by custom; SITE PSWD's old and new ones) is
// never written.
std::string LoggedCommand(std::string_view line, bool anonymous) {
  std::string shown(line.substr(0, 159));
  // The words are matched as the dispatcher matches them: by prefix, with
  // the SITE subcommand found after a blank or two.
  const std::string upper = UpperCase(shown.substr(0, 16));
  if (!anonymous && upper.starts_with("PASS")) return shown.substr(0, 4) + " xxxxx";
  if (upper.starts_with("SITE") && upper.find("PSWD") != std::string::npos)
    return shown.substr(0, 4) + " PSWD xxxxx";
  return shown;
}

}  // namespace

void RFTPSComInterp::OnControlLine() {
  char buffer[kLineBuffer];
  int rc = control_->ReceiveLine(buffer, sizeof buffer);
  if (rc == WS_Nothing) return;
  if (rc != WS_OK && rc != WS_More) {
    RequestDestruction();
    return;
  }
  std::string line(buffer);
  if (line.size() > kMaxCommandLength) line.resize(kMaxCommandLength);
  StripTelnet(line);
  DispatchCommand(std::move(line));
  // One line per loop turn: a further buffered line is read in a later turn.
  platform::EventLoop::Main()->PostUnbounded(main_window_, RFTPSManager::kMsgSessionSocket,
                                             MakeNotifyCode(WS_OP_RECEIVE, WS_OK), control_->id());
}

void RFTPSComInterp::DispatchCommand(std::string raw) {
  std::string_view line = TrimBlanks(raw);
  if (line.empty()) return;
  // A command asks the account's settings many times (a RETR a dozen);
  // the configuration file is looked at on disk once per command.
  IniFile::ReadBatch one_look;
  {
    std::string logged = SessionText(connection_.number, LoggedCommand(line, login_.anonymous()));
    if (session_logging_) LogMessage(LOG_COMMAND, logged);
    // The tracking view shows every command, whatever the log switches say.
    NotifyTrackingLine(logged);
  }
  if (state_ == SessionState::kClosing) {
    Reply(kReplyServiceClosing);
    return;
  }
  if (state_ == SessionState::kRestartPending) {
    state_ = SessionState::kLoggedIn;
    if (CommandTable::KeepsRestart(line)) {
      (this->*CommandTable::Find(CommandTable::LoggedIn(), line)->handler)(line);
      return;
    }
    transfer_.set_restart_offset(0);
  }
  if (const CommandEntry* e = CommandTable::Find(CommandTable::AnyState(), line)) {
    (this->*e->handler)(line);
    return;
  }
  if (state_ == SessionState::kRenamePending) {
    const CommandEntry* rnto = CommandTable::FindWord("RNTO");
    if (CommandTable::Find({rnto, 1}, line)) {
      (this->*rnto->handler)(line);
      return;
    }
    state_ = SessionState::kLoggedIn;
  }
  if (state_ != SessionState::kLoggedIn) {
    Reply(kReplyCommandNeedsLogin);
    return;
  }
  last_command_ = std::string(line.substr(0, 512));
  if (RefusedUnprotectedData(line)) return;
  if (const CommandEntry* e = CommandTable::Find(CommandTable::LoggedIn(), line))
    (this->*e->handler)(line);
  else
    CmdUnknown(line);
  NotifySessionChange(kNoticeCommandHandled, connection_.number);
}

void RFTPSComInterp::CmdUnknown(std::string_view line) {
  std::string_view word = line.substr(0, line.find_first_of(" \t"));
  if (word.empty())
    word = line.substr(0, 160);
  else
    word = word.substr(0, 25);
  Reply(kReplyCommandNotUnderstood, UpperCase(word));
}

void RFTPSComInterp::SendReply(const std::string& line) {
  if (replies_.size() >= ReplyQueue::kLimit) return;
  std::string logged = SessionText(connection_.number, line);
  LogSession(LOG_REPLY, logged);
  NotifyTrackingLine(logged);
  replies_.Push(line);
  FlushReplies();
}

void RFTPSComInterp::FlushReplies() {
  switch (replies_.SendNext(*control_)) {
    case ReplyQueue::SendResult::kEmpty:
      if (state_ == SessionState::kClosing && channel_.state() == DataState::kDataIdle)
        control_->DisconnectHost(2);
      break;
    case ReplyQueue::SendResult::kFailed:
      RequestDestruction();
      break;
    case ReplyQueue::SendResult::kSent:
      StartControlTlsIfDue();
      break;
    default:
      break;
  }
}

void RFTPSComInterp::EndTransferAsFailed(bool quiet) {
  switch (channel_.state()) {
    case DataState::kSendingFile:
    case DataState::kAwaitSend:
      EndSend(true, true, kReplyRetrAborted, quiet);
      break;
    case DataState::kSendingList:
    case DataState::kAwaitList:
      EndSend(true, false, kReplyTransferAborted, quiet);
      break;
    case DataState::kReceivingFile:
    case DataState::kAwaitReceive:
      EndUpload(true, kReplyStorAborted, quiet);
      break;
    default:
      break;
  }
}

void RFTPSComInterp::CloseSession() {
  EndTransferAsFailed(false);
  state_ = SessionState::kClosing;
  channel_.set_state(DataState::kDataIdle);
  control_->DisconnectHost(10);
  FlushReplies();
}

void RFTPSComInterp::ProgressTick() {
  replies_.TrimToNewest();
  bool file = channel_.moving_file();
  if (!file && channel_.state() != DataState::kSendingList) return;
  if (!(Server().block_anti_timeout && !file)) control_->ResetTimeOut();
  // What sits in the transfer buffer has left the client (upload) or is on
  // its way to it (download): it counts.
  const int64_t bytes = transfer_.bytes() + transfer_.buffered();
  if (file) ReportFileProgress(bytes);
  if (transfer_.TakeProgress() && transfer_.progress_replies())
    Reply(kReplyTransferProgress, static_cast<unsigned long>(bytes));
}

// The progress events, and a shorter receive time-out for an upload that
// runs fast: should it stall, the client is likely gone and the slot is
// given back sooner (10 seconds per tick, not below 90).
void RFTPSComInterp::ReportFileProgress(int64_t bytes) {
  const bool upload = channel_.state() == DataState::kReceivingFile;
  const int64_t elapsed = transfer_.ElapsedMs(platform::ProcessClock().MonotonicMs());
  FillHookTransfer(elapsed, bytes);
  hooks_.Raise(upload ? TOVRIK_HOOK_UPLOAD_PROGRESS : TOVRIK_HOOK_DOWNLOAD_PROGRESS);
  RWinSocket* data = channel_.data();
  if (!upload || data == nullptr || bytes <= 5000 || bytes - transfer_.progress_bytes() <= 3000)
    return;
  if (static_cast<double>(bytes) / static_cast<double>(elapsed) <= 0.6) return;
  int seconds[5];
  bool auto_restart = false;
  data->GetTimeOut(seconds, &auto_restart);
  if (seconds[3] <= 90) return;  // receive
  data->SetTimeOut(seconds[0], seconds[1], seconds[2], seconds[3] - 10, seconds[4], auto_restart);
}

void RFTPSComInterp::RunPendingAction(PendingAction action) {
  // SITE keeps its own argument; every other command continues with the
  // path the hook returned.
  const std::string path = hooks_.returned_aux();
  switch (action) {
    case PendingAction::kRetr:
      ContinueRetr(path);
      break;
    case PendingAction::kStor:
      ContinueStor(path);
      break;
    case PendingAction::kAppe:
      ContinueAppe(path);
      break;
    case PendingAction::kStou:
      ContinueStou(path);
      break;
    case PendingAction::kRnto:
      ContinueRnto(path);
      break;
    case PendingAction::kDele:
      ContinueDele(path);
      break;
    case PendingAction::kRmd:
      ContinueRmd(path);
      break;
    case PendingAction::kMkd:
      ContinueMkd(path);
      break;
    case PendingAction::kCwd:
      ContinueCwd(path);
      break;
    case PendingAction::kSite:
      ContinueSite(pending_aux_);
      break;
    case PendingAction::kNone:
      break;
  }
}

}  // namespace tovrik
