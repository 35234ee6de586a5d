// The row texts of the user information window: one row per session,
// "%u\t%d:%02d:%02d\t%s\t%s\t%s" (number, time of connection, user, client
// address, transfer text), the transfer text following the session's data
// connection.
//
// Pure functions.
#pragma once

#include <string>

#include "server/session_queries.h"

namespace tovrik {

// "Snd 45%: 450\t/pub", "Rcv. Connecting\t/", "None" ...
std::string TransferText(const SessionRowRecord& row);
std::string SessionRowText(const SessionRowRecord& row);
// A short name of the activity for the page ("none", "send", ...).
const char* ActivityName(TransferActivity activity);

}  // namespace tovrik
