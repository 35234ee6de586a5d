// What FEAT announces (RFC 2389): one line per feature, each starting with a
// blank, in the order sent. The TLS lines are sent only while TLS is offered; the list is
// the same before and after login.
#pragma once

#include <string>
#include <vector>

namespace tovrik {

// Whether the control connection may be secured with AUTH TLS. TLS is not
// built into this server yet, so nothing offers it.
bool TlsOffered();

// The lines of the FEAT reply, header and end included.
std::vector<std::string> FeatReplyLines(bool tls_offered);

}  // namespace tovrik
