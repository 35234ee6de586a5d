/*
 * Extracts the local target path of a shell link. ReadShellLinkTarget reads the file through File,
 * sharing everything, up to about kMaxShellLinkBytes, and hands the bytes to ParseShellLinkTarget.
 * That function checks the header, skips the ID list and joins two strings located through the
 * LinkInfo structure. Every multi-byte value goes through bounds-checked little-endian readers, so
 * short input yields false rather than a read past the end.
 */
#include "platform/files/shell_link.h"

#include <cstdint>
#include <cstring>

#include "platform/files/file.h"

namespace tovrik::platform {

namespace {

constexpr uint32_t kHeaderSize = 0x4C;
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr size_t kFlagsAt = 0x14;
constexpr uint32_t kHasLinkTargetIdList = 0x1;
constexpr uint32_t kHasLinkInfo = 0x2;
constexpr uint32_t kLinkInfoMinHeader = 0x1C;
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x1;

bool ReadU16(std::string_view b, size_t at, uint32_t* v) {
  // Written as a subtraction so a huge `at` cannot overflow at + 2.
  if (at > b.size() || b.size() - at < 2) return false;
  *v = static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
  return true;
}

bool ReadU32(std::string_view b, size_t at, uint32_t* v) {
  uint32_t lo, hi;
  if (!ReadU16(b, at, &lo) || !ReadU16(b, at + 2, &hi)) return false;
  *v = lo | hi << 16;
  return true;
}

// A NUL-terminated string at `offset` inside `info`; offset 0 is an empty one.
bool ReadCString(std::string_view info, uint32_t offset, std::string* out) {
  if (offset == 0) {
    out->clear();
    return true;
  }
  // offset counts from the start of info, so a string must end inside the LinkInfo slice.
  if (offset >= info.size()) return false;
  size_t end = info.find('\0', offset);
  if (end == std::string_view::npos) return false;
  *out = std::string(info.substr(offset, end - offset));
  return true;
}

// Offset of the LinkInfo structure, after the header and the ID list.
bool LinkInfoStart(std::string_view b, size_t* at) {
  uint32_t size, flags;
  // The first field must equal kHeaderSize and the whole header must be present before the flags
  // are read.
  if (!ReadU32(b, 0, &size) || size != kHeaderSize || b.size() < kHeaderSize) return false;
  if (std::memcmp(b.data() + 4, kLinkClsid, sizeof(kLinkClsid)) != 0) return false;
  // Without LinkInfo there is no local target to read.
  if (!ReadU32(b, kFlagsAt, &flags) || !(flags & kHasLinkInfo)) return false;
  size_t pos = kHeaderSize;
  if (flags & kHasLinkTargetIdList) {
    uint32_t id_list_size;
    if (!ReadU16(b, pos, &id_list_size)) return false;
    // The ID list is a 16-bit size followed by that many bytes; a pos past the end is caught on
    // return.
    pos += 2 + id_list_size;
  }
  *at = pos;
  return pos < b.size();
}

}  // namespace

bool ParseShellLinkTarget(std::string_view bytes, std::string* target) {
  size_t at;
  if (!LinkInfoStart(bytes, &at)) return false;
  uint32_t info_size, header_size, info_flags, base_at, suffix_at;
  // Fields at fixed offsets into LinkInfo: total size, header size, flags, base path offset and
  // suffix offset.
  if (!ReadU32(bytes, at, &info_size) || !ReadU32(bytes, at + 4, &header_size) ||
      !ReadU32(bytes, at + 8, &info_flags) || !ReadU32(bytes, at + 16, &base_at) ||
      !ReadU32(bytes, at + 24, &suffix_at)) {
    return false;
  }
  // bytes.size() - at cannot underflow because LinkInfoStart returned at < size; the flag bit
  // marks a local base path.
  if (header_size < kLinkInfoMinHeader || info_size < header_size ||
      info_size > bytes.size() - at || !(info_flags & kVolumeIdAndLocalBasePath)) {
    return false;
  }
  std::string_view info = bytes.substr(at, info_size);
  std::string base, suffix;
  if (!ReadCString(info, base_at, &base) || !ReadCString(info, suffix_at, &suffix)) return false;
  // Example: base "C:\dir" and suffix "file.txt" give "C:\dir\file.txt".
  if (!base.empty() && !suffix.empty() && base.back() != '\\' && suffix.front() != '\\') {
    base += '\\';
  }
  *target = base + suffix;
  return !target->empty();
}

FileStatus ReadShellLinkTarget(const std::string& windows_path, std::string* target) {
  File file;
  FileStatus st =
      File::Open(windows_path, {kAccessRead, kShareAll, Disposition::kOpenExisting}, &file);
  if (st != FileStatus::kOk) return st;
  std::string bytes;
  char buffer[8192];
  size_t got = 0;
  do {
    st = file.Read(buffer, sizeof(buffer), &got);
    if (st != FileStatus::kOk) return st;
    bytes.append(buffer, got);
  } while (got > 0 && bytes.size() < kMaxShellLinkBytes);
  // Read errors keep their own status; only unparsable bytes become kInvalidArgument.
  if (!ParseShellLinkTarget(bytes, target)) return FileStatus::kInvalidArgument;
  return FileStatus::kOk;
}

}  // namespace tovrik::platform
