// RFTPSManager: the FTP server object. It reads the listening settings on its
// first timer run, keeps one listening socket per IP home (or one on all
// addresses), accepts connections into new sessions, routes every socket
// notification to its listener or session, and carries the on-line switch.
//
// PortNr=0 leaves the port to the system: the first listener binds port 0 and
// every other listener takes the number it got, which is then the server's
// port everywhere (log lines, rebuilt listeners).
//
// One per process, created and destroyed on the main thread by the
// application, which also wires its message handlers (1024, 1025, 1041,
// 1043) and the session factory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "server/anti_hammer.h"
#include "server/ip_home.h"
#include "server/listener_builder.h"
#include "server/rtimer.h"
#include "server/server_session.h"
#include "socket/rwin_socket.h"

namespace tovrik {

class RFTPSManager : public RTimer {
 public:
  static constexpr uint32_t kMsgSessionSocket = 1024;
  static constexpr uint32_t kMsgDestroySession = 1025;
  static constexpr uint32_t kMsgHookResume = 1041;
  static constexpr uint32_t kMsgListenerSocket = 1043;
  static constexpr int kMaxListedAddresses = 20;

  // Builds the session for an accepted control connection.
  using SessionFactory =
      std::function<std::unique_ptr<ServerSession>(std::unique_ptr<RWinSocket> control)>;

  RFTPSManager(platform::WindowHandle main_window, std::string config_path, bool security_off,
               SessionFactory factory);
  ~RFTPSManager() override;

  static RFTPSManager* Instance();

  void ApplyServerSettings();
  void RefreshListeners();
  void UpdateServerSettings(const std::vector<RIPHomeStr>& homes, bool homes_only, uint16_t port);
  // Sets the on-line flag; returns whether the server now listens.
  bool SetOnline(bool online);
  // The operator's on-line command.
  void ToggleOnline();
  bool IsListening() const;

  // Message routing from the main window.
  void OnSessionNotify(uint32_t code, uint32_t socket_id);
  void OnListenerEvent(uint32_t code, uint32_t socket_id);
  void OnDestroySession(uint32_t session_number);
  void OnHookResume(uint32_t session_number);

  AntiHammer& anti_hammer() { return anti_hammer_; }
  const std::vector<RIPHomeStr>& ip_homes() const { return ip_homes_; }
  // The port the listeners use: PortNr, or the number the system chose for
  // PortNr=0 (0 until a listener holds one).
  uint16_t port() const { return port_; }
  const std::string& config_path() const { return config_path_; }
  platform::WindowHandle main_window() const { return main_window_; }
  // Listener addresses in list order ("" = all addresses).
  std::vector<std::string> ListenerAddresses() const;
  // The listening port actually bound (useful when the port is 0).
  uint16_t BoundPort() const;
  // Runs `step` once, as soon as the listeners are bound (all of them, or
  // the first connection arrived, whichever comes first) and before any
  // session is created: where a server started as root gives root up.
  void RunWhenListening(std::function<void()> step) { when_listening_ = std::move(step); }

 protected:
  void OnTimer() override;

 private:
  struct Listener {
    std::unique_ptr<RWinSocket> socket;
    std::string address;
  };

  void ReadIpHomes();
  void ReconcileListeners();
  void SetConfiguredPort(uint16_t port);
  void StartQueuedListeners();
  void StartListener(const std::string& address);
  void OnListenerBuilt(const std::string& address, std::unique_ptr<RWinSocket> socket, int status);
  void ReportListenFailure(const std::string& address, int status);
  void ReportListeners();
  void RebuildListener(size_t index);
  // With `implicit_tls` the connection starts TLS before its session does.
  void AcceptConnection(RWinSocket& listener, bool implicit_tls = false);
  // FTP over TLS (rftps_manager_tls.cc): the context of TlsCertificate and
  // TlsPrivateKey, and the implicit-TLS listener of TlsImplicitPort.
  void ApplyTlsSettings(const std::string& certificate, const std::string& key,
                        int32_t implicit_port);
  void OpenImplicitListener(uint16_t port);
  Listener* FindListener(uint32_t socket_id, size_t* index);
  void RunListeningStep();

  platform::WindowHandle main_window_;
  std::string config_path_;
  SessionFactory factory_;
  bool first_tick_ = true;
  uint16_t configured_port_ = 21;  // PortNr
  uint16_t port_ = 21;             // what the listeners use
  bool homes_only_ = false;
  std::vector<RIPHomeStr> ip_homes_;
  std::vector<Listener> listeners_;
  std::vector<std::unique_ptr<ListenerBuilder>> pending_;
  std::vector<std::string> queued_;  // addresses waiting for the port to be chosen
  bool listeners_changed_ = false;
  AntiHammer anti_hammer_;
  std::function<void()> when_listening_;
  std::unique_ptr<RWinSocket> implicit_listener_;
  uint16_t implicit_port_ = 0;
};

}  // namespace tovrik
