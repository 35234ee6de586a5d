// RFTPSComInterp: one FTP session, from admission to destruction. It owns the
// control connection and the parts the session is made of: the reply queue
// (ordered, bounded), the data channel (PORT/PASV, data sockets, data
// state), the transfer (file, buffer, restart, counts), the login state and
// the session statistics (counters, ratio, quota). It reads command lines one
// per loop turn, dispatches them by state and command word, and decides what
// each event means for the parts.
//
// Main thread only. Owned by the session registry, which destroys it after
// its control connection closed; the session never destroys itself (it posts
// its destruction, message 1025).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "accounts/account_identity.h"
#include "accounts/account_query.h"
#include "extensions/rftp_event_stub.h"
#include "listing/dir_cache.h"
#include "listing/listing_account.h"
#include "listing/machine_facts.h"
#include "log/string_table.h"
#include "paths/path_context.h"
#include "platform/event_loop.h"
#include "server/server_session.h"
#include "session/connection_info.h"
#include "session/data_channel.h"
#include "session/login_state.h"
#include "session/reply_queue.h"
#include "session/session_statistics.h"
#include "session/session_types.h"
#include "session/session_variables.h"
#include "session/tls_commands.h"
#include "session/transfer.h"
#include "socket/rwin_socket.h"

namespace tovrik {

class RFTPSComInterp : public ServerSession {
 public:
  static constexpr int kLineBuffer = 512;
  static constexpr size_t kMaxCommandLength = 341;
  static constexpr int kTickMs = 3000;

  // Takes over an accepted control connection and starts admission.
  RFTPSComInterp(std::unique_ptr<RWinSocket> control, platform::WindowHandle main_window);
  ~RFTPSComInterp() override;

  // ServerSession.
  uint32_t number() const override { return connection_.number; }
  const std::string& user_name() const override { return login_.user_name(); }
  uint32_t local_address() const override { return connection_.host_ip; }
  bool anonymous() const override { return login_.anonymous(); }
  const std::string& client_address() const override { return connection_.client_ip; }
  void OnSessionSocketEvent(uint32_t socket_id, int operation, int status) override;
  void ResumeAfterHook(uint32_t number) override;
  SessionReport Report() const override;
  void KillByOperator() override;

  SessionState state() const { return state_; }
  DataState data_state() const { return channel_.state(); }
  const std::string& client_ip() const { return connection_.client_ip; }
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
  void ReportFileProgress(int64_t bytes);
  void OnControlTimeout();
  void RequestDestruction();
  void LogSession(int type, const std::string& text) const;
  // The activity of the data connection, for the user information window.
  TransferActivity Activity() const;
  std::string Description() const;
  void SendGreeting();
  void SendSignoff();
  // Queries the account store with this session's identity.
  void Query(AccountQuery& q, uint32_t code, int32_t preset) const;
  // The preset answer of queries: yes when there is no account store.
  int32_t SecurityPreset() const;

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
  // Login steps (session_login.cc).
  void RefuseLogin(int reply);
  // One security line per failed login: address, user and `reason`.
  void LogLoginFailure(std::string_view reason);
  // The transfer log line (GLOBAL TransferLog) of the file transfer ending.
  void WriteTransferLog(bool upload, bool complete, int64_t elapsed_ms);
  // The account name is forgotten (a refused or failed login), also by the
  // hook records.
  void ForgetUser();
  bool CheckLoginAddress();
  bool CheckLoginsPerAddress();
  void CompleteLogin(const std::string& home, const std::string& password_as_typed);
  void ApplyIdleTimeout();

  // --- Data connections and transfers (session_data*.cc, session_transfer*.cc) ---
  void CmdPort(std::string_view line);
  void CmdPasv(std::string_view line);
  void CmdEpsv(std::string_view line);
  void CmdEprt(std::string_view line);
  // FEAT, OPTS and HOST (session_extended.cc).
  void CmdFeat(std::string_view line);
  void CmdOpts(std::string_view line);
  void OptsUtf8(std::string_view options);
  void CmdHost(std::string_view line);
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

  // --- Machine listings (RFC 3659; session_mlsd.cc, session_files_mfmt.cc) ---
  void CmdMlsd(std::string_view line);
  void CmdMlst(std::string_view line);
  void CmdMfmt(std::string_view line);
  // OPTS MLST: `argument` is the text after "MLST" (the fact names).
  void OptsMlst(std::string_view argument);

  // --- FTP over TLS (session_tls.cc) ---
  void CmdAuth(std::string_view line);
  void CmdPbsz(std::string_view line);
  void CmdProt(std::string_view line);
  void CmdCcc(std::string_view line);

 private:
  // --- FTP over TLS (session_tls.cc) ---
  TlsCommandState TlsState() const;
  // Starts TLS on the control connection behind the 234 reply to AUTH.
  void StartControlTlsIfDue();
  // Answers 521 to a command that would open a data connection in the clear
  // for an account that requires TLS.
  bool RefusedUnprotectedData(std::string_view line);
  bool AccountRequiresTls() const;
  // Starts TLS on a new data connection under PROT P; the socket status.
  int ProtectDataConnection();
  // One log line per socket whose TLS failed.
  void LogTlsFailure(const RWinSocket& socket);

  // The path context of this session for resolving client paths.
  PathContext Paths() const;
  // Raises a pre-command hook event (100..109) for `action` with `aux` (and
  // `aux2`); returns true when the command goes on now (the verdict neither
  // refused nor postponed it); `aux` then holds the path the hook returned.
  bool PreCommandHook(int event, PendingAction action, std::string* aux,
                      std::string_view aux2 = {});

  // --- data connection and transfer events (session_data*.cc, session_transfer*.cc) ---
  void OnDataSocket(int operation, int status);
  // Opens the active data connection; logs when the fixed source port was
  // refused. Returns the socket status.
  int OpenActiveData();
  // A new passive listener for PASV and EPSV (the old one and any transfer
  // waiting on it end first); its port, or 0.
  uint16_t OpenPassiveListener();
  std::string PassiveAnnouncedAddress() const;
  void OnDataConnected(int status);
  void OnDataClosed(int status);
  void SendOpeningReply();
  void OnDownloadBlockSent(int status);
  void OnListingLineSent(int status);
  void OnUploadBlockReceived(int status);
  Transfer::Step ReceiveUploadBlock();
  void BeginTransfer(DataState awaiting);
  void EndUpload(bool failed, int reply, bool quiet);
  void EndSend(bool failed, bool file, int reply, bool quiet);
  // Ends a running or pending transfer as failed (CloseSession, destructor).
  void EndTransferAsFailed(bool quiet);
  void SendClosingReply(int reply);
  std::string TransferFailureText(bool upload, int reply, int* sub_code) const;
  std::string TransferFileName() const;
  const char* TransferTypeName() const { return transfer_.ascii() ? "ASCII" : "BINARY"; }
  std::string ClientView(const std::string& physical) const;
  bool StoreFirstHalf(std::string_view line, PendingAction action);
  void StoreSecondHalf(const std::string& path, PendingAction action);
  void FillHookTransfer(int64_t elapsed_ms, int64_t bytes);
  AccountIdentity Identity() const;
  void ListCommand(std::string_view line, bool names_only);
  // Queues the lines `handle` reads and starts sending them over the data
  // connection, announced by `opening_reply` (LIST, NLST, MLSD).
  void SendListing(DirCacheHandle* handle, const std::string& dir, int opening_reply);
  void FillListingAccount(ListingAccount* account) const;
  // Replaces the message variables in `text` with this session's values.
  std::string ExpandSessionVariables(std::string_view text) const;
  // Sends each line of a message file as "<code>-<line>", expanded; false
  // when the file cannot be read.
  bool SendMessageFile(const std::string& file, int code);
  void SendReplies(const std::vector<std::string>& lines);

  // The message variables' view of this session.
  SessionVariables Variables() const { return SessionVariables(connection_, login_, stats_); }

  // --- file command helpers (session_files*.cc, session_site*.cc) ---
  // Resolves a command's path argument against this session's directories.
  // A device name (with `devices`) comes back as "NAME:".
  std::string ResolveArgument(std::string_view argument, bool devices = false) const;
  // Asks the path query `code` about a physical path.
  bool MayAccess(uint32_t code, const std::string& physical) const;
  // Raises a report event (below 100) about `aux` (and `aux2`).
  void RaiseFileEvent(int event, const std::string& aux, std::string_view aux2 = {});
  void SendStatusTransferLine();
  void MdtmQuery(const std::string& physical);
  // `argument` is the whole MDTM argument in its set form.
  void MdtmSet(const std::string& physical, std::string_view argument);
  void SiteSet(const std::string& argument);
  void SiteZone(const std::string& argument);
  void SitePswd(const std::string& argument);
  void SiteExec(const std::string& argument);
  void SiteIndex(const std::string& argument);
  void SiteHelp(const std::string& argument);

  ConnectionInfo connection_;
  platform::WindowHandle main_window_;
  std::unique_ptr<RWinSocket> control_;

  // The parts the session is made of.
  ReplyQueue replies_;
  LoginState login_;
  DataChannel channel_;
  Transfer transfer_;
  SessionStatistics stats_;
  RFTPEventStub hooks_;

  // Protocol state.
  SessionState state_ = SessionState::kNotLoggedIn;
  PendingAction pending_ = PendingAction::kNone;
  std::string pending_aux_;  // the argument a postponed SITE continues with
  std::string last_command_;
  int listing_opening_reply_ = kReplyListOpening;  // the 150 reply of the listing being sent
  FactSet mlst_facts_ = kAllFacts;                 // what MLSD and MLST send; OPTS MLST sets it
  bool session_logging_ = true;
  bool killed_by_server_ = false;
  bool destruction_requested_ = false;

  // FTP over TLS.
  struct TlsSessionState {
    std::shared_ptr<TlsContext> start_after_reply;  // set by AUTH until its 234 reply left
    bool pbsz_given = false;
    bool private_data = false;  // PROT P
    bool required = false;      // the account key TlsRequired of the user given
    uint32_t failure_logged_socket = 0;
  };
  TlsSessionState tls_;

  // A rename in progress.
  std::string rename_source_;  // the RNFR path while a rename is pending
  bool rename_source_is_dir_ = false;
  std::string rename_dest_;  // the RNTO path while its hook decides
};

template <typename... Args>
void RFTPSComInterp::Reply(int id, const Args&... args) {
  SendReply(FormatString(id, args...));
}

}  // namespace tovrik
