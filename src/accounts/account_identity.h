// Who a session's account questions are about: what RFTPRatios and
// RFTPQuota need of the session to ask the account store on its behalf.
//
// A plain value, copied by its users; main thread only like every query.
#pragma once

#include <cstdint>
#include <string>

#include "accounts/account_query.h"

namespace tovrik {

struct AccountIdentity {
  std::string user_name;    // as logged in (the session upper-cases it)
  uint32_t host_ip = 0;     // server address the client reached, first octet high
  uint32_t session_id = 0;  // the session number of the log lines
  bool security_off = false;

  // A record for `code` with Result preset to 0 and an empty Aux.
  AccountQuery MakeQuery(uint32_t code) const {
    AccountQuery query;
    query.Code = code;
    query.SetUserName(user_name);
    query.HostIp = host_ip;
    query.SessionId = session_id;
    return query;
  }
};

}  // namespace tovrik
