// What the permission letters of a path rule grant (see access_rule.h for
// the letters). Kept apart from the rule walk so that code outside the
// server (the accounts plugins) judges letters the same way.
#pragma once

#include <cstdint>
#include <string_view>

namespace tovrik {

// Whether the upper-case `letters` hold one that lets the user change into
// a directory (any letter but P).
bool HasGrantingLetter(std::string_view letters);

// Whether the upper-case `letters` grant `kind` (TVRK_ReadFile ...
// TVRK_AppendFile).
bool LettersGrant(std::string_view letters, uint32_t kind);

}  // namespace tovrik
