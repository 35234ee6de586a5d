/*
 * Implements MdHash's framing. Update fills buffer_ and passes each complete 64-byte block to
 * block_. Final pads and appends the bit length through Update itself, then writes the state words
 * little-endian and calls Init for the next message.
 */
#include "accounts/md_hash.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tovrik {

namespace {

void StoreLe32(uint32_t value, uint8_t* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

void LoadBlockWords(const uint8_t* block, uint32_t words[16]) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(words, block, 64);
  } else {
    for (int i = 0; i < 16; ++i) {
      const uint8_t* p = block + 4 * i;
      words[i] = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
  }
}

void MdHash::Init() {
  state_[0] = 0x67452301;
  state_[1] = 0xefcdab89;
  state_[2] = 0x98badcfe;
  state_[3] = 0x10325476;
  length_ = 0;
}

void MdHash::Update(const void* data, size_t size) {
  const auto* in = static_cast<const uint8_t*>(data);
  // The bytes already waiting in buffer_; this must be read before length_ grows.
  size_t used = length_ % 64;
  length_ += size;
  if (used != 0) {
    size_t take = std::min(size, 64 - used);
    std::memcpy(buffer_ + used, in, take);
    in += take;
    size -= take;
    // Still short of a block: the bytes wait in buffer_ for the next call.
    if (used + take < 64) return;
    block_(state_, buffer_);
  }
  for (; size >= 64; in += 64, size -= 64) block_(state_, in);
  if (size != 0) std::memcpy(buffer_, in, size);
}

Digest128 MdHash::Final() {
  static constexpr uint8_t kPadding[64] = {0x80};
  uint64_t bits = length_ * 8;
  size_t used = length_ % 64;
  // Pads so the length field lands at offset 56. With 10 bytes used, 46 padding bytes are added;
  // with 60 used, 60 are added to reach 120, which spills into a second block.
  Update(kPadding, used < 56 ? 56 - used : 120 - used);
  uint8_t length_field[8];
  StoreLe32(static_cast<uint32_t>(bits), length_field);
  StoreLe32(static_cast<uint32_t>(bits >> 32), length_field + 4);
  Update(length_field, sizeof length_field);

  Digest128 digest;
  for (int i = 0; i < 4; ++i) StoreLe32(state_[i], digest.data() + 4 * i);
  Init();
  return digest;
}

}  // namespace tovrik
