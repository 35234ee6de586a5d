// ResolvePath, ResolveLinks and ClientViewPath on any client path, against a
// real tree on drive T: with a link file and a shortcut, one of whose links
// leads out of the home directory. The first byte chooses the switches, the
// rest is the path. Properties:
//  - a resolved path is clean: at most kMaxResolvedPathLength characters,
//    no ".", ".." or "~" component, no empty component, no name ending in a
//    dot or blank, no trailing "\" but on a drive root;
//  - with relative paths the result of ResolveLinks is the home directory or
//    lies inside it, whatever links are met;
//  - a path inside the home is shown to the client from "/".
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "paths/client_view_path.h"
#include "paths/path_context.h"
#include "paths/resolve_links.h"
#include "paths/resolve_path.h"
#include "platform/files/drive_map.h"
#include "util/ascii_case.h"

namespace {

namespace fs = std::filesystem;
using tovrik::fuzz::PropertyFailed;

constexpr std::string_view kHome = "T:\\ftp";

void WriteFile(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ShortcutTo(const std::string& target) {
  auto le32 = [](uint32_t v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF),
                       static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 24 & 0xFF)};
  };
  const std::string clsid("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16);
  std::string header = le32(0x4C) + clsid + le32(0x2);
  header += std::string(0x4C - header.size(), '\0');
  const uint32_t info_header = 0x1C;
  const std::string volume =
      le32(0x11) + le32(3) + le32(0x1234) + le32(0x10) + std::string(1, '\0');
  const uint32_t base_at = info_header + static_cast<uint32_t>(volume.size());
  const uint32_t suffix_at = base_at + static_cast<uint32_t>(target.size()) + 1;
  const std::string body = volume + target + std::string(2, '\0');
  const uint32_t size = info_header + static_cast<uint32_t>(body.size());
  return header + le32(size) + le32(info_header) + le32(0x1) + le32(info_header) + le32(base_at) +
         le32(0) + le32(suffix_at) + body + le32(0);
}

// T:\ftp (home) with pub\, sub\a.txt, links.txt ("docs" inside the home,
// "out" and "up" outside it) and out.lnk (a shortcut to T:\secret).
void MakeTree() {
  const fs::path drive = fs::temp_directory_path() / ("tovrik-fuzz-" + std::to_string(::getpid()));
  fs::create_directories(drive / "ftp" / "pub");
  fs::create_directories(drive / "ftp" / "sub");
  fs::create_directories(drive / "secret");
  WriteFile(drive / "ftp" / "sub" / "a.txt", "a");
  WriteFile(drive / "ftp" / "links.txt", "docs|T:\\ftp\\pub\nout|T:\\secret\nup|..\\..\n");
  WriteFile(drive / "ftp" / "out.lnk", ShortcutTo("T:\\secret"));
  tovrik::platform::SetDriveMap({{'T', drive.string()}});
}

bool IsDriveRoot(std::string_view path) {
  return path.size() == 3 && path[1] == ':' && path[2] == '\\';
}

void CheckClean(std::string_view path) {
  if (path.size() > tovrik::kMaxResolvedPathLength) PropertyFailed();
  if (path.size() < 3 || path[1] != ':' || path[2] != '\\') PropertyFailed();
  if (IsDriveRoot(path)) return;
  if (path.back() == '\\') PropertyFailed();
  std::string_view rest = path.substr(3);
  while (!rest.empty()) {
    size_t end = rest.find('\\');
    std::string_view name = rest.substr(0, end);
    if (name.empty() || name == "." || name == ".." || name == "~") PropertyFailed();
    if (name.back() == '.' || name.back() == ' ') PropertyFailed();
    rest.remove_prefix(end == rest.npos ? rest.size() : end + 1);
  }
}

bool InsideHome(std::string_view path) {
  const std::string p = tovrik::FoldCase(path);
  const std::string home = tovrik::FoldCase(kHome);
  return p == home ||
         (p.size() > home.size() && p.compare(0, home.size(), home) == 0 && p[home.size()] == '\\');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeTree();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tovrik::fuzz::FuzzInput in(data, size);
  const uint8_t flags = in.Byte();
  const std::string client_path(in.Rest());
  tovrik::PathContext ctx;
  ctx.home_dir = kHome;
  ctx.current_dir = flags & 1 ? "T:\\ftp\\sub" : std::string(kHome);
  ctx.rel_paths = flags & 2;
  ctx.lower_case = flags & 4;
  ctx.link_file = "links.txt";
  const tovrik::ResolveOptions options{.reject_devices = (flags & 8) != 0,
                                       .physical = (flags & 16) != 0};

  std::string physical;
  if (tovrik::ResolvePath(client_path, ctx, options, &physical) == tovrik::PathStatus::kOk)
    CheckClean(physical);

  tovrik::PathStatus status = tovrik::ResolveLinks(client_path, ctx, options, &physical);
  if (status == tovrik::PathStatus::kDevice) return 0;
  CheckClean(physical);
  if (ctx.rel_paths && !options.physical && !InsideHome(physical)) PropertyFailed();
  if (ctx.rel_paths && InsideHome(physical)) {
    const std::string view = tovrik::ClientViewPath(physical, ctx);
    if (view.empty() || view[0] != '/') PropertyFailed();
  }
  return 0;
}
