/*
 * Encodes pass phrases by XORing them with a key and writing hex, and decodes them with the same
 * XOR, which undoes itself.
 */
#include "accounts/passphrase.h"

#include "accounts/hex_text.h"

namespace tovrik {

namespace {

void XorWithKey(std::string& bytes, std::string_view key) {
  const size_t period = key.size() + 1;  // the key's terminating zero counts
  // With a 3-byte key the period is 4, so bytes 3, 7, 11 and so on are left as they are.
  for (size_t i = 0, k = 0; i < bytes.size(); ++i, k = (k + 1) % period) {
    if (k < key.size()) bytes[i] = static_cast<char>(bytes[i] ^ key[k]);
  }
}

}  // namespace

std::string EncodePassphrase(std::string_view phrase, std::string_view key) {
  std::string bytes(phrase);
  XorWithKey(bytes, key);
  return ToUpperHex(bytes);
}

std::string DecodePassphrase(std::string_view stored, std::string_view key) {
  std::string bytes = HexDigitsToBytes(stored);
  XorWithKey(bytes, key);
  if (const size_t end = bytes.find('\0'); end != std::string::npos) bytes.resize(end);
  return bytes;
}

}  // namespace tovrik
