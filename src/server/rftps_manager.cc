/*
 * Runs the server. The constructor records itself in g_instance and arms the timer. The first tick
 * reads GLOBAL and IP-HOMES from the configuration file into the shared server state, the
 * anti-hammer, TLS and the listeners. UpdateServerSettings writes the listening part back and
 * reloads it. Socket notifications are routed by socket ID, either to the listeners, whose accepts
 * pass the anti-hammer and the session factory, or to the sessions held by SessionRegistry.
 */
#include "server/rftps_manager.h"

#include "config/global_keys.h"
#include "config/global_settings.h"
#include "config/ini_file.h"
#include "log/log_message.h"
#include "log/string_table.h"
#include "log/text_ids.h"
#include "platform/spawn.h"
#include "server/server_state.h"
#include "server/session_registry.h"
#include "socket/tls_context.h"

namespace tovrik {

namespace {
// Set by the constructor; the destructor clears it only while it still names that object.
RFTPSManager* g_instance = nullptr;
constexpr uint32_t kStartNotification = (WS_Nothing << 8) | WS_Nothing;
constexpr std::string_view kHandedOnKeys[] = {
    "DirChangeMesFile",    "DirChangeMesFile2", "LinkFile",         "LinkFile2",
    "OpenFilesUploadMode", "DirListMask",       "PassivePortRange", "PassiveAddress",
    "TlsCertificate",      "TlsPrivateKey",     "TlsImplicitPort",  "TlsSessionReuse",
};
}  // namespace

RFTPSManager::RFTPSManager(platform::WindowHandle main_window, std::string config_path,
                           bool security_off, SessionFactory factory)
    : main_window_(main_window),
      config_path_(std::move(config_path)),
      factory_(std::move(factory)) {
  Server().security_off = security_off;
  g_instance = this;
  // Settings are not read here; the first OnTimer call applies them.
  Arm(1000);
}

RFTPSManager::~RFTPSManager() {
  // The timer stops first, and pending builders go before sessions and listeners, so no late
  // builder callback adds a listener during teardown.
  Disarm();
  pending_.clear();
  SessionRegistry::Get().DestroyAll();
  listeners_.clear();
  if (g_instance == this) g_instance = nullptr;
  // The closing log line and the title reset need the main loop and its window to still exist.
  if (platform::EventLoop::Main() && platform::EventLoop::Main()->IsWindow(main_window_)) {
    LogMessage(LOG_PLAIN, LoadString(kLogServerGoingOffline));
    if (Server().set_title) Server().set_title(0);
  }
}

RFTPSManager* RFTPSManager::Instance() {
  return g_instance;
}

void RFTPSManager::OnTimer() {
  if (first_tick_) {
    first_tick_ = false;
    ApplyServerSettings();
  }
  SessionRegistry::Get().UpdateStatusBar();
  if (anti_hammer_.settings().enabled) anti_hammer_.AntiHammerPurge();
  platform::ReapPrograms();  // programs started by SITE EXEC that have ended
}

void RFTPSManager::ApplyServerSettings() {
  IniFile& ini = IniFile::ForPath(config_path_);
  const GlobalSettings s = LoadGlobalSettings(ini);
  SetConfiguredPort(s.port_nr);
  homes_only_ = s.listen_to_ip_homes_only;
  SocketOptions& o = Server().socket_options;
  o.inline_oob = s.socket_inline_oob;
  o.keep_alive = s.socket_keep_alive;
  o.no_nagle = s.socket_no_nagle;
  o.send_buffer = s.socket_snd_buffer;
  o.receive_buffer = s.socket_rcv_buffer;
  o.not_sent_lowat = s.socket_not_sent_lowat;
  Server().packet_timeout = s.packet_time_out;
  Server().max_users = s.max_nr_users;
  anti_hammer_.SetAntiHammer(s.anti_hammer, s.anti_hammer_window, s.anti_hammer_tries,
                             s.anti_hammer_block);
  // Values other components read from the process settings.
  for (std::string_view key : kHandedOnKeys) ReadGlobalKey(ini, key, &ProcessGlobalSettings());
  ApplyTlsSettings(s.tls_certificate, s.tls_private_key, s.tls_implicit_port);
  // Homes are re-read before RefreshListeners so the listeners follow the current file.
  ReadIpHomes();
  RefreshListeners();
  if (Server().status_update) Server().status_update(kStatusUserLimit, Server().max_users, 0);
}

void RFTPSManager::ReadIpHomes() {
  // Entries whose key or address does not parse are skipped without a message.
  ip_homes_.clear();
  IniFile& ini = IniFile::ForPath(config_path_);
  for (const std::string& key : ini.KeyNames(kIpHomesSection)) {
    std::optional<RIPHomeStr> home = ParseIpHome(key, ini.ReadString(kIpHomesSection, key, ""));
    if (home) ip_homes_.push_back(*home);
  }
}

void RFTPSManager::UpdateServerSettings(const std::vector<RIPHomeStr>& homes, bool homes_only,
                                        uint16_t port) {
  IniFile& ini = IniFile::ForPath(config_path_);
  if (port != configured_port_) {
    configured_port_ = port;
    port_ = port;
    // Port 21 is stored as an absent key, so the file holds PortNr only for other ports.
    if (port == 21)
      ini.DeleteKey("GLOBAL", "PortNr");
    else
      ini.WriteString("GLOBAL", "PortNr", std::to_string(port));
    // A new port drops the pending builders and every listener, so RefreshListeners starts from
    // none.
    pending_.clear();
    listeners_.clear();
  }
  // The section is rewritten whole, so a home left out of `homes` disappears from the file.
  ini.DeleteSection(kIpHomesSection);
  for (const RIPHomeStr& h : homes)
    ini.WriteString(kIpHomesSection, FormatIpHomeKey(h.index), FormatIpHomeValue(h));
  homes_only_ = homes_only;
  if (homes_only)
    ini.WriteString("GLOBAL", "ListenToIPHomesOnly", "YES");
  else
    ini.DeleteKey("GLOBAL", "ListenToIPHomesOnly");
  // Reading the section back keeps only the homes that parse from the written values.
  ReadIpHomes();
  RefreshListeners();
}

bool RFTPSManager::IsListening() const {
  // True only while a listener exists and the online flag is set.
  return !listeners_.empty() && Server().online;
}

bool RFTPSManager::SetOnline(bool online) {
  Server().online = online;
  bool listening = IsListening();
  if (Server().status_update) Server().status_update(kStatusListening, listening ? 1 : 0, 0);
  return listening;
}

void RFTPSManager::ToggleOnline() {
  if (IsListening()) {
    SetOnline(false);
    LogMessage(LOG_PLAIN, LoadString(kLogServerGoingOffline));
    return;
  }
  SetOnline(true);
  // Going online with no listener logs that the server cannot listen.
  LogMessage(LOG_PLAIN,
             LoadString(listeners_.empty() ? kLogCannotListenOffline : kLogServerOnline));
}

std::vector<std::string> RFTPSManager::ListenerAddresses() const {
  std::vector<std::string> out;
  for (const Listener& l : listeners_) out.push_back(l.address);
  return out;
}

uint16_t RFTPSManager::BoundPort() const {
  return listeners_.empty() ? 0 : listeners_.front().socket->GetLocalPort();
}

void RFTPSManager::OnSessionNotify(uint32_t code, uint32_t socket_id) {
  ServerSession* session = SessionRegistry::Get().FindBySocket(socket_id);
  // A notification for a socket that no session owns is ignored.
  if (session == nullptr) return;
  session->OnSessionSocketEvent(socket_id, NotifyOperation(code), NotifyStatus(code));
}

void RFTPSManager::OnDestroySession(uint32_t session_number) {
  SessionRegistry::Get().Destroy(session_number);
}

void RFTPSManager::OnHookResume(uint32_t session_number) {
  if (ServerSession* s = SessionRegistry::Get().FindByNumber(session_number))
    s->ResumeAfterHook(session_number);
}

RFTPSManager::Listener* RFTPSManager::FindListener(uint32_t socket_id, size_t* index) {
  for (size_t i = 0; i < listeners_.size(); ++i) {
    if (listeners_[i].socket->id() == socket_id) {
      *index = i;
      return &listeners_[i];
    }
  }
  return nullptr;
}

void RFTPSManager::OnListenerEvent(uint32_t code, uint32_t socket_id) {
  // Only listen-operation notifications concern listeners.
  if (NotifyOperation(code) != WS_OP_LISTEN) return;
  // The implicit-TLS listener is checked first; a failure reopens it on implicit_port_.
  if (implicit_listener_ && implicit_listener_->id() == socket_id) {
    if (NotifyStatus(code) == WS_OK)
      AcceptConnection(*implicit_listener_, true);
    else
      OpenImplicitListener(implicit_port_);
    return;
  }
  size_t index = 0;
  Listener* listener = FindListener(socket_id, &index);
  if (listener == nullptr) return;
  // A failed ordinary listener is rebuilt by its index in listeners_.
  if (NotifyStatus(code) == WS_OK)
    AcceptConnection(*listener->socket);
  else
    RebuildListener(index);
}

void RFTPSManager::AcceptConnection(RWinSocket& listener, bool implicit_tls) {
  // A connection on the first listener may come before the last one is
  // bound; no session runs before the listening step.
  RunListeningStep();
  auto socket =
      std::make_unique<RWinSocket>(main_window_, kMsgSessionSocket, RWinSocket::kKindTcp, 0);
  // A failed accept ends here, and the new socket is destroyed with its unique_ptr.
  if (socket->AcceptHost(listener) != WS_OK) return;
  // The peer address is known only after the accept, so the check comes here; enabled is tested
  // here as well as inside AntiHammerCheck.
  if (anti_hammer_.settings().enabled && anti_hammer_.AntiHammerCheck(socket->GetPeerIP()))
    return;  // dropped silently: no reply, no log line
  if (!factory_) return;
  // Implicit-TLS connections start TLS before any session exists, and a failure drops the
  // connection.
  if (implicit_tls && socket->StartTls(TlsContext::Current()) != WS_OK) return;
  std::unique_ptr<ServerSession> session = factory_(std::move(socket));
  // The factory may return nothing; otherwise the registry takes ownership of the session.
  if (session) SessionRegistry::Get().Add(std::move(session));
}

}  // namespace tovrik
