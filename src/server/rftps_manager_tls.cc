// FTP over TLS on the server side: the TLS context, read at start-up and at
// every settings reload, and the listener of the implicit-TLS port.
#include "log/log_message.h"
#include "log/string_table.h"
#include "log/text_ids.h"
#include "server/rftps_manager.h"
#include "socket/tls_context.h"

namespace tovrik {

void RFTPSManager::ApplyTlsSettings(const std::string& certificate, const std::string& key,
                                    int32_t implicit_port) {
  std::shared_ptr<TlsContext> context;
  if (!certificate.empty() || !key.empty()) {
    std::string error;
    if (certificate.empty() || key.empty())
      error = "TlsCertificate and TlsPrivateKey must both be set";
    else
      context = TlsContext::Load(certificate, key, &error);
    if (!context) LogMessage(LOG_PLAIN, FormatString(kLogTlsNotAvailable, error));
  }
  // Sessions already under TLS keep the context they started with.
  TlsContext::SetCurrent(context);
  const bool wanted = context && implicit_port > 0 && implicit_port <= 65535;
  const auto port = static_cast<uint16_t>(wanted ? implicit_port : 0);
  if (port == implicit_port_ && (port == 0 || implicit_listener_)) return;
  OpenImplicitListener(port);
}

void RFTPSManager::OpenImplicitListener(uint16_t port) {
  implicit_listener_.reset();
  implicit_port_ = port;
  if (port == 0) return;
  auto socket =
      std::make_unique<RWinSocket>(main_window_, kMsgListenerSocket, RWinSocket::kKindTcp, 0);
  const int rc = socket->Listen(port, true, nullptr);
  if (rc != WS_OK) {
    LogMessage(LOG_PLAIN, FormatString(kLogTlsImplicitNotListening, static_cast<unsigned>(port),
                                       WsStatusName(rc)));
    return;
  }
  implicit_listener_ = std::move(socket);
  LogMessage(LOG_PLAIN, FormatString(kLogTlsImplicitListening, static_cast<unsigned>(port)));
}

}  // namespace tovrik
