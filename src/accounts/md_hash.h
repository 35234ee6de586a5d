// The framing shared by the MD4 (RFC 1320) and MD5 (RFC 1321) digests: both
// consume 64-byte blocks into four 32-bit words, pad with 0x80 and zeros and
// end with the message length in bits, little-endian. Only the block function
// differs, so the two digests are this class with different block functions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tovrik {

using Digest128 = std::array<uint8_t, 16>;

class MdHash {
 public:
  // Starts a new message; Final() does this too.
  void Init();
  void Update(const void* data, size_t size);
  void Update(std::string_view text) { Update(text.data(), text.size()); }
  // Returns the digest of everything given since Init() and starts over.
  Digest128 Final();

 protected:
  using BlockFunction = void (*)(uint32_t state[4], const uint8_t* block);
  explicit MdHash(BlockFunction block) : block_(block) { Init(); }

 private:
  BlockFunction block_;
  uint32_t state_[4];
  uint64_t length_ = 0;  // bytes since Init()
  uint8_t buffer_[64];
};

// Reads the sixteen little-endian words of a block.
void LoadBlockWords(const uint8_t* block, uint32_t words[16]);

}  // namespace tovrik
