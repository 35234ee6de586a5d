/*
 * Builds shell-link bytes field by field and checks that ParseShellLinkTarget takes the local
 * target from the LinkInfo block. The target is the base path, joined to the suffix with a
 * backslash only when the base lacks one. BuildLink records where LinkInfo starts and how long it
 * is. Malformed cases overwrite single fields at those offsets or cut the bytes short, and each
 * must be rejected. ReadShellLinkTarget applies the same parse to a file on drive T:.
 */
#include "platform/files/shell_link.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "temp_drive.h"

namespace tovrik::platform {
namespace {

// The low byte comes first: U16(0x1234) gives "\x34\x12".
std::string U16(uint32_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
}
// U32 appends the high half after the low half, so U32(0x4C) gives 4C 00 00 00.
std::string U32(uint32_t v) {
  return U16(v & 0xFFFF) + U16(v >> 16);
}

struct LinkSpec {
  bool id_list = true;
  uint32_t info_header = 0x1C;  // 0x24 adds the Unicode offsets
  uint32_t info_flags = 0x1;    // VolumeIDAndLocalBasePath
  std::string base = "C:\\srv\\ftp\\pub";
  std::string suffix;
};

struct BuiltLink {
  std::string bytes;
  size_t info_at = 0;  // where LinkInfo starts
  size_t info_size = 0;
};

// A shell link written field by field: header, optional ID list, LinkInfo
// with a VolumeID, no string data, the terminal extra-data block.
BuiltLink BuildLink(const LinkSpec& s) {
  // This is the 16-byte class id after the header-size field. The "class id" case changes its
  // first byte, at offset 4, and is rejected.
  const std::string clsid("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
  // The header totals 0x4C bytes, with the flags at 0x14, so the optional ID list starts at 0x4C.
  std::string b = U32(0x4C) + clsid;
  b += U32(0x2 | (s.id_list ? 0x1 : 0) | 0x80);  // HasLinkInfo, HasLinkTargetIDList, IsUnicode
  b += U32(0x20);                                // FileAttributes: archive
  b += std::string(24, '\0');                    // creation, access, write time
  b += U32(1234) + U32(0) + U32(1);              // FileSize, IconIndex, ShowCommand
  b += U16(0) + U16(0) + U32(0) + U32(0);        // HotKey, reserved
  if (s.id_list) {
    // One 7-byte item (a 2-byte size plus "abcde") is followed by a zero terminator. The list's
    // own size prefix counts both.
    std::string items = U16(2 + 5) + "abcde" + U16(0);
    b += U16(static_cast<uint32_t>(items.size())) + items;
  }
  // The VolumeID size 0x11 counts its four 32-bit fields plus one trailing NUL.
  const std::string volume =
      U32(0x11) + U32(3) + U32(0x1234ABCD) + U32(0x10) + std::string(1, '\0');
  const uint32_t volume_at = s.info_header;
  // The VolumeID sits right after the LinkInfo header, then the base path, then the suffix after
  // the base's NUL. With a 0x1C header, base_at is 45.
  const uint32_t base_at = volume_at + static_cast<uint32_t>(volume.size());
  const uint32_t suffix_at = base_at + static_cast<uint32_t>(s.base.size()) + 1;
  std::string body = volume + s.base + std::string(1, '\0') + s.suffix + std::string(1, '\0');
  // For the default spec, the body is 17 + 15 + 1 = 33 bytes, so size is 28 + 33 = 61.
  const uint32_t size = s.info_header + static_cast<uint32_t>(body.size());
  // The field order is: size, header size, flags, VolumeID offset, base offset, a zero network
  // offset, and the suffix offset.
  std::string info = U32(size) + U32(s.info_header) + U32(s.info_flags) + U32(volume_at) +
                     U32(base_at) + U32(0) + U32(suffix_at);
  if (s.info_header >= 0x24) info += U32(0) + U32(0);
  BuiltLink out;
  out.info_at = b.size();
  out.info_size = size;
  // The last four zero bytes form the terminal extra-data block.
  out.bytes = b + info + body + U32(0);
  return out;
}

void Put32(std::string* bytes, size_t at, uint32_t v) {
  bytes->replace(at, 4, U32(v));
}

TEST(ShellLinkParseTest, TargetsTable) {
  struct Case {
    LinkSpec spec;
    const char* target;
  };
  const Case cases[] = {
      {{}, "C:\\srv\\ftp\\pub"},
      {{false, 0x24, 0x1, "C:\\srv\\ftp\\pub", ""}, "C:\\srv\\ftp\\pub"},
      {{true, 0x1C, 0x1, "C:\\srv\\", "ftp\\pub"}, "C:\\srv\\ftp\\pub"},
      {{true, 0x1C, 0x1, "D:\\data", "x.txt"}, "D:\\data\\x.txt"},
      {{true, 0x1C, 0x3, "E:\\", ""}, "E:\\"},
  };
  for (const Case& c : cases) {
    std::string target;
    EXPECT_TRUE(ParseShellLinkTarget(BuildLink(c.spec).bytes, &target)) << c.target;
    EXPECT_EQ(target, c.target);
  }
}

TEST(ShellLinkParseTest, MalformedLinksTable) {
  const BuiltLink good = BuildLink({});
  const size_t info = good.info_at;
  struct Case {
    const char* what;
    std::function<void(std::string*)> mutate;
  };
  const Case cases[] = {
      {"header size", [](std::string* b) { Put32(b, 0, 0x4D); }},
      {"class id", [](std::string* b) { (*b)[4] = 0x02; }},
      {"no LinkInfo flag", [](std::string* b) { Put32(b, 0x14, 0x81); }},
      {"network target only", [&](std::string* b) { Put32(b, info + 8, 0x2); }},
      {"LinkInfo past the end", [&](std::string* b) { Put32(b, info, 0x10000); }},
      {"LinkInfo header too small", [&](std::string* b) { Put32(b, info + 4, 0x18); }},
      {"LinkInfo header past its size", [&](std::string* b) { Put32(b, info + 4, 0x400); }},
      {"base path offset outside", [&](std::string* b) { Put32(b, info + 16, 0x400); }},
      {"base path not terminated",
       [&](std::string* b) {
         // LinkInfo ends right before the base path's NUL; no suffix.
         uint32_t base_at = 0x1C + 17;
         // The size now ends right at the base's last character, so the base path has no
         // terminating NUL inside LinkInfo.
         Put32(b, info, base_at + static_cast<uint32_t>(std::string("C:\\srv\\ftp\\pub").size()));
         Put32(b, info + 24, 0);
       }},
      {"ID list past the end", [](std::string* b) { b->replace(0x4C, 2, U16(0xFFFF)); }},
      {"empty target",
       [&](std::string* b) {
         // With both offsets zero there is no path to join, and an empty target is refused.
         Put32(b, info + 16, 0);
         Put32(b, info + 24, 0);
       }},
  };
  for (const Case& c : cases) {
    std::string bytes = good.bytes;
    c.mutate(&bytes);
    std::string target;
    EXPECT_FALSE(ParseShellLinkTarget(bytes, &target)) << c.what;
  }
  // Every cut that ends inside the LinkInfo structure is rejected.
  for (size_t n = 0; n < good.info_at + good.info_size; ++n) {
    std::string target;
    // n runs from 0 up to one byte short of the end of LinkInfo.
    EXPECT_FALSE(ParseShellLinkTarget(std::string_view(good.bytes).substr(0, n), &target)) << n;
  }
}

class ShellLinkFileTest : public TempDrive {};

TEST_F(ShellLinkFileTest, ReadsLinkFiles) {
  MakeFile("Pub.lnk", BuildLink({true, 0x1C, 0x1, "C:\\srv\\", "ftp\\pub"}).bytes);
  MakeFile("junk.lnk", "not a link at all");
  std::string target;
  // The file is named in another case, which confirms that the read goes through case-insensitive
  // lookup.
  ASSERT_EQ(ReadShellLinkTarget("T:\\PUB.LNK", &target), FileStatus::kOk);
  EXPECT_EQ(target, "C:\\srv\\ftp\\pub");
  // A file that is not a link gives kInvalidArgument, while a missing file gives kNotFound.
  EXPECT_EQ(ReadShellLinkTarget("T:\\junk.lnk", &target), FileStatus::kInvalidArgument);
  EXPECT_EQ(ReadShellLinkTarget("T:\\none.lnk", &target), FileStatus::kNotFound);
}

}  // namespace
}  // namespace tovrik::platform
