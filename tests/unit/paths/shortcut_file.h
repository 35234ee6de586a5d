// The bytes of a minimal shell link (".lnk") whose LinkInfo names a local
// target: the header, a LinkInfo with a volume ID and the base path, and the
// terminal block. Enough for the link reader of the file layer.
#pragma once

#include <cstdint>
#include <string>

namespace tovrik {

inline std::string LittleEndian32(uint32_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF),
          static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 24 & 0xFF)};
}

inline std::string ShortcutBytes(const std::string& target) {
  const std::string clsid("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
  std::string header = LittleEndian32(0x4C) + clsid;
  header += LittleEndian32(0x2);  // HasLinkInfo
  header += std::string(0x4C - header.size(), '\0');
  const uint32_t info_header = 0x1C;
  const std::string volume = LittleEndian32(0x11) + LittleEndian32(3) + LittleEndian32(0x1234) +
                             LittleEndian32(0x10) + std::string(1, '\0');
  const uint32_t base_at = info_header + static_cast<uint32_t>(volume.size());
  const uint32_t suffix_at = base_at + static_cast<uint32_t>(target.size()) + 1;
  const std::string body = volume + target + std::string(2, '\0');
  const uint32_t size = info_header + static_cast<uint32_t>(body.size());
  const std::string info = LittleEndian32(size) + LittleEndian32(info_header) +
                           LittleEndian32(0x1) + LittleEndian32(info_header) +
                           LittleEndian32(base_at) + LittleEndian32(0) + LittleEndian32(suffix_at);
  return header + info + body + LittleEndian32(0);
}

}  // namespace tovrik
