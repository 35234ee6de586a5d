// What FEAT announces (RFC 2389): one string-table line per feature, in the
// order sent. The TLS lines are sent only while TLS is offered; the list is
// the same before and after login.
#pragma once

#include <vector>

namespace tovrik {

// Whether the control connection may be secured with AUTH TLS. TLS is not
// built into this server yet, so nothing offers it.
bool TlsOffered();

// The ids of the FEAT reply's lines, header and end included.
std::vector<int> FeatReplyIds(bool tls_offered);

}  // namespace tovrik
