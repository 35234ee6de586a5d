#include "accounts/libcrypt_hash.h"

#include <crypt.h>

#include <memory>

namespace tovrik {

bool IsLibcryptHash(std::string_view stored) {
  return !stored.empty() && stored.front() == '$';
}

std::optional<std::string> LibcryptHash(std::string_view password, std::string_view setting) {
  if (password.find('\0') != std::string_view::npos) return std::nullopt;
  auto data = std::make_unique<crypt_data>();
  const char* hash =
      crypt_r(std::string(password).c_str(), std::string(setting).c_str(), data.get());
  // libcrypt fails with null or with a text starting with "*".
  if (hash == nullptr || hash[0] == '*') return std::nullopt;
  return std::string(hash);
}

bool MatchesLibcryptHash(std::string_view given, std::string_view stored) {
  if (!IsLibcryptHash(stored)) return false;
  const std::optional<std::string> hash = LibcryptHash(given, stored);
  if (!hash || hash->size() != stored.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < stored.size(); ++i)
    diff |= static_cast<unsigned char>((*hash)[i] ^ stored[i]);
  return diff == 0;
}

std::optional<std::string> NewYescryptSetting() {
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  // Count 0 is libcrypt's default cost; null random bytes draws the salt
  // from the kernel.
  if (crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting) == nullptr) {
    return std::nullopt;
  }
  return std::string(setting);
}

}  // namespace tovrik
