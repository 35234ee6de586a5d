// MD5 message digest (RFC 1321).
#pragma once

#include <cstddef>
#include <string_view>

#include "accounts/md_hash.h"

namespace tovrik {

class Md5 final : public MdHash {
 public:
  Md5();
};

// One-shot digest: builds a fresh Md5, feeds all `size` bytes through Update and returns Final.
Digest128 Md5Digest(const void* data, size_t size);
inline Digest128 Md5Digest(std::string_view text) {
  return Md5Digest(text.data(), text.size());
}

}  // namespace tovrik
