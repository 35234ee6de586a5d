// Forward and reverse name lookups on worker threads. A finished lookup is
// posted to the main loop as (window, message, request, error << 16); the
// answer is then collected with TakeLookupResult. A cancelled request's
// answer is dropped and never posted.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/event_loop.h"
#include "platform/net.h"

namespace tovrik::platform {

using LookupRequest = uint32_t;  // 0 = none

// Starts a lookup of `text`: a reverse lookup of a dotted address when
// `reverse`, else the address of a host name. Returns 0 when it could not
// be started.
LookupRequest StartLookup(WindowHandle window, uint32_t message, const std::string& text,
                          bool reverse);
void CancelLookup(LookupRequest request);
// The result of a finished request: the official host name (reverse) or the
// first address in dotted form (forward). Removes it.
bool TakeLookupResult(LookupRequest request, std::string* text, NetError* error);

// Replaces the system resolver (tests). The function answers the lookup
// synchronously on the worker thread. nullptr restores the system resolver.
using ResolveFunction =
    std::function<NetError(const std::string& text, bool reverse, std::string* answer)>;
void SetResolverForTesting(ResolveFunction fn);

}  // namespace tovrik::platform
