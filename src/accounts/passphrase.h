// The stored form of one-time-password pass phrases: the phrase XORed with a
// key and written as hex. This only keeps the phrase from being read at a
// glance in the configuration file; anyone with the key (the default is
// public) gets the phrase back. The phrase itself has to be kept, since every
// one-time password is derived from it.
#pragma once

#include <string>
#include <string_view>

#include "config/global_settings.h"  // kDefaultPassphraseKey, used unless the file names another

namespace tovrik {

// Byte i of the phrase is XORed with byte i mod (n + 1) of the n-byte key
// followed by one zero byte (so with the default key every 32nd byte stays as
// it is), then written as upper-case hex.
std::string EncodePassphrase(std::string_view phrase, std::string_view key);

// The reverse, with HexDigitsToBytes' digit rules. The phrase ends at the
// first zero byte it decodes to, as a C string would.
std::string DecodePassphrase(std::string_view stored, std::string_view key);

}  // namespace tovrik
