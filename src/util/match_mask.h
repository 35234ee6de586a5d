// MatchMask: the "*"/"?" name mask matcher shared by the listing's ignore
// patterns, the path access rules, the ratio-free masks and, on reversed
// texts, the host-name masks of the IP rules.
//
// The matcher never backtracks: a "*" followed by a character skips to the
// first later occurrence of that character and commits to it. So "*.txt"
// does not match "a.b.txt" (the "*" stops at the first "."), and a run time
// linear in the two lengths is guaranteed whatever the mask.
//
// Pure function; safe from any thread.
#pragma once

#include <string_view>

namespace tovrik {

// Returns whether `name` matches `mask`, ignoring ASCII letter case.
// - "*" and "*.*" match every name, including one without a ".".
// - A "*" that ends the mask matches the rest of the name, even an empty rest.
// - A "*" followed by a character c skips to the first c in the rest of the
//   name and continues after it; when there is no c the match fails.
// - "?" matches any one character except a "." that starts the name.
// - Every other character must equal the name's character.
// A run of "*" and "?" behaves as its "?"s followed by one "*": "**" is "*"
// and "*?" is "?*", so a "?" is never searched for as a literal character.
bool MatchMask(std::string_view name, std::string_view mask);

}  // namespace tovrik
