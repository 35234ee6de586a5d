/*
 * Wraps libcrypt for the console password. HashConsolePassword makes a yescrypt setting with
 * crypt_gensalt_rn and hashes with crypt_r. VerifyConsolePassword rehashes the candidate with the
 * stored hash as the setting and compares the two in constant time. Both go through Crypt and the
 * same NUL and form checks, and RandomHex draws token bytes from getrandom.
 */
#include "console/web/password_hash.h"

#include <crypt.h>
#include <sys/random.h>

#include <memory>

namespace tovrik {

namespace {

constexpr std::string_view kYescryptPrefix = "$y$";

bool UsableText(std::string_view text) {
  // NUL is refused because the text is handed on as a C string, where a NUL would cut the password
  // short.
  return !text.empty() && text.find('\0') == std::string_view::npos;
}

// crypt_r of `phrase` with `setting` (a salt or a whole hash), or "" on failure.
std::string Crypt(const std::string& phrase, const std::string& setting) {
  // A fresh crypt_data for each call keeps concurrent calls from sharing libcrypt's work area.
  auto data = std::make_unique<crypt_data>();
  const char* hash = crypt_r(phrase.c_str(), setting.c_str(), data.get());
  // libcrypt fails with null or with a text starting with "*".
  if (hash == nullptr || hash[0] == '*') return {};
  return hash;
}

}  // namespace

std::optional<std::string> HashConsolePassword(std::string_view password) {
  if (!UsableText(password)) return std::nullopt;
  char salt[CRYPT_GENSALT_OUTPUT_SIZE];
  // Count 0 picks libcrypt's default cost; null random bytes lets it draw
  // the salt from the kernel.
  if (crypt_gensalt_rn(kYescryptPrefix.data(), 0, nullptr, 0, salt, sizeof salt) == nullptr) {
    return std::nullopt;
  }
  std::string hash = Crypt(std::string(password), salt);
  // Checked again, so that only text VerifyConsolePassword accepts as a hash is ever returned.
  if (!IsConsolePasswordHash(hash)) return std::nullopt;
  return hash;
}

bool VerifyConsolePassword(std::string_view password, std::string_view hash) {
  if (!UsableText(password) || !IsConsolePasswordHash(hash)) return false;
  // The stored hash is the setting, so the right password reproduces it exactly; an empty result
  // from a crypt failure never matches, because the check above guarantees a non-empty hash.
  std::string computed = Crypt(std::string(password), std::string(hash));
  return !computed.empty() && ConstantTimeEquals(computed, hash);
}

bool IsConsolePasswordHash(std::string_view text) {
  return text.size() > kYescryptPrefix.size() && text.substr(0, 3) == kYescryptPrefix &&
         text.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

std::string RandomHex(size_t bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string raw(bytes, '\0');
  size_t filled = 0;
  // getrandom may return fewer bytes than asked or -1, so the loop retries until every byte is
  // filled.
  while (filled < bytes) {
    ssize_t n = getrandom(raw.data() + filled, bytes - filled, 0);
    if (n > 0) filled += static_cast<size_t>(n);
  }
  std::string hex;
  hex.reserve(bytes * 2);
  for (unsigned char c : raw) {
    // Each byte gives two digits, high nibble first: 0xA7 -> "a7".
    hex.push_back(kDigits[c >> 4]);
    hex.push_back(kDigits[c & 15]);
  }
  return hex;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
  return diff == 0;
}

}  // namespace tovrik
