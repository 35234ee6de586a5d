// The transfer log line of a file transfer (log/transfer_log.h).
#include "config/global_settings.h"
#include "log/log_host_path.h"
#include "log/transfer_log.h"
#include "platform/clock.h"
#include "session/rftps_com_interp.h"

namespace tovrik {

void RFTPSComInterp::WriteTransferLog(bool upload, bool complete, int64_t elapsed_ms) {
  const std::string& log = ProcessGlobalSettings().transfer_log;
  if (log.empty()) return;
  TransferRecord record;
  record.end_time = platform::ProcessClock().WallTime();
  record.elapsed_ms = elapsed_ms;
  record.remote_host = connection_.client_ip;
  record.bytes = transfer_.bytes();
  record.host_path = LogHostPath(transfer_.path());
  record.ascii = transfer_.ascii();
  record.upload = upload;
  record.anonymous = login_.anonymous();
  record.user = login_.anonymous() ? login_.anonymous_email() : login_.user_name();
  record.complete = complete;
  // A transfer log that cannot be written costs no transfer; the log file
  // keeps the transfer's own line.
  AppendTransferLog(log, record);
}

}  // namespace tovrik
