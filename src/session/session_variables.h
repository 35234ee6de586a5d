// SessionVariables: a session's values for the message variables (%name,
// %ip, %dir, %fup, %RatioCredit ...), read from the parts that hold them.
//
// A view: it keeps references to the session's parts and must not outlive
// them. Main thread only.
#pragma once

#include "session/connection_info.h"
#include "session/login_state.h"
#include "session/messages/variable_source.h"
#include "session/session_statistics.h"

namespace tovrik {

class SessionVariables : public VariableSource {
 public:
  SessionVariables(const ConnectionInfo& connection, const LoginState& login,
                   const SessionStatistics& stats)
      : connection_(connection), login_(login), stats_(stats) {}

  uint32_t SessionNumber() const override { return connection_.number; }
  uint32_t HostIp() const override { return connection_.host_ip; }
  std::string_view UserName() const override { return login_.user_name(); }
  std::string_view ClientAddress() const override { return connection_.client_ip; }
  std::string_view ClientHostName() const override { return connection_.KnownHostName(); }
  int64_t ConnectTime() const override { return connection_.connect_wall_time; }
  std::string_view CurrentDirectory() const override { return login_.current_dir(); }
  std::string CurrentDirectoryView() const override;
  uint32_t FilesStored() const override { return stats_.files_stored(); }
  uint32_t FilesRetrieved() const override { return stats_.files_retrieved(); }
  uint64_t BytesStored() const override { return stats_.bytes_stored(); }
  uint64_t BytesRetrieved() const override { return stats_.bytes_retrieved(); }
  RatioType RatioKind() const override { return stats_.ratios().type(); }
  double RatioCredit() const override;
  uint32_t RatioUp() const override { return stats_.ratios().up(); }
  uint32_t RatioDown() const override { return stats_.ratios().down(); }
  int64_t QuotaUsed() const override;
  int64_t QuotaMax() const override;

 private:
  const ConnectionInfo& connection_;
  const LoginState& login_;
  const SessionStatistics& stats_;
};

}  // namespace tovrik
