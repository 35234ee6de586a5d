// MD4 message digest (RFC 1320). Still needed: it is one of the two hashes
// RFC 2289 one-time passwords are computed with.
#pragma once

#include <cstddef>
#include <string_view>

#include "accounts/md_hash.h"

namespace tovrik {

class Md4 final : public MdHash {
 public:
  Md4();
};

Digest128 Md4Digest(const void* data, size_t size);
inline Digest128 Md4Digest(std::string_view text) {
  return Md4Digest(text.data(), text.size());
}

}  // namespace tovrik
