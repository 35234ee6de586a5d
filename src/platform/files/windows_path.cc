/*
 * Turns drive-letter paths into an upper-case drive plus clean components and back, and checks
 * single names for creation. ParseWindowsPath cuts the text at either slash and lets
 * AppendComponent fold away empty pieces, "." and "..", so the parsed form always stays under its
 * drive root and FormatWindowsPath rebuilds it with backslashes.
 */
#include "platform/files/windows_path.h"

namespace tovrik::platform {

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

void AppendComponent(std::string_view part, std::vector<std::string>* components) {
  // Example: "C:\a\..\..\b" adds a, pops it, pops nothing at the root, then adds b, giving C:\b.
  if (part.empty() || part == ".") return;
  if (part == "..") {
    if (!components->empty()) components->pop_back();
    return;
  }
  components->emplace_back(part);
}

}  // namespace

FileStatus ParseWindowsPath(std::string_view text, WindowsPath* out) {
  if (text.find('\0') != std::string_view::npos) return FileStatus::kInvalidName;
  if (text.size() < 2 || text[1] != ':') return FileStatus::kInvalidName;
  char drive = AsciiToUpper(text[0]);
  if (drive < 'A' || drive > 'Z') return FileStatus::kInvalidName;
  if (text.size() > 2 && !IsSeparator(text[2])) return FileStatus::kInvalidName;
  WindowsPath path;
  path.drive = drive;
  size_t start = 2;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    AppendComponent(text.substr(start, end - start), &path.components);
    // start skips the separator just found; for "C:\" the only piece is empty and start reaches
    // the size, so the root keeps no components.
    start = end + 1;
  }
  *out = std::move(path);
  return FileStatus::kOk;
}

std::string FormatWindowsPath(const WindowsPath& path) {
  std::string text{path.drive, ':'};
  for (const std::string& c : path.components) {
    text += '\\';
    text += c;
  }
  if (path.components.empty()) text += '\\';
  return text;
}

bool IsCreatableName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    // Bytes 0x80 and up pass, so non-ASCII names are allowed; only 0x00 to 0x1F count as control
    // characters here.
    if (static_cast<unsigned char>(c) < 0x20) return false;
    if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace tovrik::platform
