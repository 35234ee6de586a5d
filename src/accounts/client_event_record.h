// The translation between an account query and the record client-check
// plugins receive.
//
// Pure functions; any thread.
#pragma once

#include "accounts/account_query.h"
#include "tovrik/client_event.h"

namespace tovrik {

// Event number, flag 0, the user name cut to 39 characters, the 512 Aux
// bytes, the server address as "%lu.%lu.%lu.%lu" and the session number.
TovrikClientEvent MakeClientEvent(const AccountQuery& query);

// A handled event's answer: its flag and Aux; an emptied address clears
// HostIp.
void TakeClientAnswer(const TovrikClientEvent& event, AccountQuery* query);

}  // namespace tovrik
