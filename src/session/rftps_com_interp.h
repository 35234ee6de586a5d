// RFTPSComInterp: one FTP session, from admission to destruction. It owns the
// control connection (and, during transfers, a data connection and possibly
// a passive listening socket), reads command lines one per loop turn,
// dispatches them by state and command word, and sends every reply through
// one ordered, bounded reply queue.
//
// Main thread only. Owned by the session registry, which destroys it after
// its control connection closed; the session never destroys itself (it posts
// its destruction, message 1025).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "accounts/account_query.h"
#include "extensions/rftp_event_stub.h"
#include "log/string_table.h"
#include "paths/path_context.h"
#include "platform/event_loop.h"
#include "server/server_session.h"
#include "session/session_types.h"
#include "socket/rwin_socket.h"

namespace tovrik {

class RFTPSComInterp : public ServerSession {
 public:
  static constexpr int kLineBuffer = 512;
  static constexpr size_t kMaxCommandLength = 341;
  static constexpr size_t kReplyQueueLimit = 6001;
  static constexpr size_t kReplyQueueTrim = 3000;
  static constexpr int kTickMs = 3000;

  // Takes over an accepted control connection and starts admission.
  RFTPSComInterp(std::unique_ptr<RWinSocket> control, platform::WindowHandle main_window);
  ~RFTPSComInterp() override;

  // ServerSession.
  uint32_t number() const override { return number_; }
  const std::string& user_name() const override { return user_name_; }
  uint32_t local_address() const override { return host_ip_; }
  bool anonymous() const override { return anonymous_; }
  void OnSessionSocketEvent(uint32_t socket_id, int operation, int status) override;
  void ResumeAfterHook(uint32_t number) override;

  SessionState state() const { return state_; }
  DataState data_state() const { return data_state_; }
  const std::string& client_ip() const { return client_ip_; }
  size_t queued_replies() const { return replies_.size(); }

  // Sends one reply line (queued, in order, bounded).
  void SendReply(const std::string& line);
  // Replies with string-table text `id`, filled printf-style.
  template <typename... Args>
  void Reply(int id, const Args&... args);
  // Sends text split at line ends, each line as its own reply.
  void SendTextLines(std::string_view text);
  void CloseSession();

 protected:
  void OnTimer() override { ProgressTick(); }

 private:
  friend struct CommandTable;

  // Admission.
  void StartAdmission();
  void Admit();
  bool CheckUserLimit();
  void OnLookupDone(int status);
  // Control connection.
  void OnControlSocket(int operation, int status);
  void OnControlLine();
  void DispatchCommand(std::string line);
  void FlushReplies();
  void ProgressTick();
  void OnControlTimeout();
  void RequestDestruction();
  void LogSession(int type, const std::string& text) const;
  void SendGreeting();
  void SendSignoff();
  // Queries the account store with this session's identity.
  void Query(AccountQuery& q, uint32_t code, int32_t preset) const;
  void ApplySocketOptions(RWinSocket& socket) const;

  void RunPendingAction(PendingAction action);

 public:
  // Command handlers: each takes the cleaned line and finds its argument.
  void CmdNoop(std::string_view line);
  void CmdQuit(std::string_view line);
  void CmdOpen(std::string_view line);
  void CmdAcct(std::string_view line);
  void CmdSmnt(std::string_view line);
  void CmdUser(std::string_view line);
  void CmdPass(std::string_view line);
  void CmdRein(std::string_view line);
  void CmdNotImplemented(std::string_view line);
  void CmdUnknown(std::string_view line);

  // --- Data connections and transfers (session_data*.cc, session_transfer*.cc) ---
  void CmdPort(std::string_view line);
  void CmdPasv(std::string_view line);
  void CmdRest(std::string_view line);
  void CmdRetr(std::string_view line);
  void CmdStor(std::string_view line);
  void CmdAppe(std::string_view line);
  void CmdStou(std::string_view line);
  void CmdList(std::string_view line);
  void CmdNlst(std::string_view line);
  void CmdAbor(std::string_view line);
  // Continuations run after the pre-command hook let the command go on;
  // `path` is the physical path the hook returned.
  void ContinueRetr(const std::string& path);
  void ContinueStor(const std::string& path);
  void ContinueAppe(const std::string& path);
  void ContinueStou(const std::string& path);

  // --- File and directory commands (session_files*.cc) ---
  void CmdCwd(std::string_view line);
  void CmdXcwd(std::string_view line);
  void CmdCdup(std::string_view line);
  void CmdPwd(std::string_view line);
  void CmdMkd(std::string_view line);
  void CmdXmkd(std::string_view line);
  void CmdRmd(std::string_view line);
  void CmdXrmd(std::string_view line);
  void CmdDele(std::string_view line);
  void CmdRnfr(std::string_view line);
  void CmdRnto(std::string_view line);
  void CmdSize(std::string_view line);
  void CmdMdtm(std::string_view line);
  void CmdAllo(std::string_view line);
  void CmdStat(std::string_view line);
  void CmdHelp(std::string_view line);
  void CmdSyst(std::string_view line);
  void CmdType(std::string_view line);
  void CmdMode(std::string_view line);
  void CmdStru(std::string_view line);
  void ContinueCwd(const std::string& path);
  void ContinueMkd(const std::string& path);
  void ContinueRmd(const std::string& path);
  void ContinueDele(const std::string& path);
  void ContinueRnto(const std::string& source);

  // --- SITE commands (session_site*.cc) ---
  void CmdSite(std::string_view line);
  void ContinueSite(const std::string& argument);

 private:
  // The path context of this session for resolving client paths.
  PathContext Paths() const;
  // Raises a pre-command hook event (100..109) for `action` with `aux` (and
  // `aux2`); returns true when the command goes on now (the verdict neither
  // refused nor postponed it); `aux` then holds the path the hook returned.
  bool PreCommandHook(int event, PendingAction action, std::string* aux,
                      std::string_view aux2 = {});
  // Identity.
  uint32_t number_;
  platform::WindowHandle main_window_;
  std::unique_ptr<RWinSocket> control_;
  std::unique_ptr<RWinSocket> data_;
  std::unique_ptr<RWinSocket> passive_;
  std::string client_ip_;
  std::string local_ip_;
  uint32_t host_ip_ = 0;
  char host_name_[160] = {};
  bool host_name_known_ = false;
  int64_t connect_time_ = 0;

  // Protocol state.
  SessionState state_ = SessionState::kNotLoggedIn;
  DataState data_state_ = DataState::kDataIdle;
  PendingAction pending_ = PendingAction::kNone;
  std::string pending_aux_;  // the path a postponed command continues with
  std::string pending_aux2_;
  std::string user_name_;
  std::string raw_user_;
  std::string current_dir_ = "C:\\";
  std::string home_dir_ = "C:\\";
  std::string last_command_;
  int wrong_passwords_ = 0;
  int64_t restart_offset_ = 0;

  // Flags.
  bool anonymous_ = false;
  bool ascii_type_ = true;
  bool passive_mode_ = false;
  bool message_files_on_ = true;
  bool session_logging_ = true;
  bool transfer_progress_ = false;
  bool hide_hidden_ = false;
  bool relative_paths_ = false;
  bool killed_by_server_ = false;
  bool destruction_requested_ = false;

  // Transfer bookkeeping the progress tick reads.
  int64_t transfer_bytes_ = 0;
  int64_t progress_last_bytes_ = 0;
  int64_t transfer_start_ms_ = 0;
  std::string transfer_path_;

  std::deque<std::string> replies_;
  RFTPEventStub hooks_;
};

template <typename... Args>
void RFTPSComInterp::Reply(int id, const Args&... args) {
  SendReply(FormatString(id, args...));
}

}  // namespace tovrik
