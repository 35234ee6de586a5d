/*
 * Finds a directory's link entries. It reads up to two operator link files, which lie in or beside
 * the directory, with every share mode allowed, and parses their "name|target" lines. It also
 * recognises shortcut files and reads their targets.
 */
#include "listing/link_entries.h"

#include "platform/files/file.h"
#include "platform/files/shell_link.h"
#include "util/ascii_case.h"
#include "util/trim.h"

namespace tovrik {

namespace {

constexpr size_t kMaxLinkName = 49;
constexpr size_t kMaxShortcutTarget = 400;
constexpr size_t kMaxLinkFileBytes = 1 << 20;

// Only spaces are cut around the names and targets of a link file.
std::string_view TrimSpaces(std::string_view text) {
  return TrimAny(text, " ");
}

bool ReadSmallFile(const std::string& path, std::string* contents) {
  platform::File file;
  platform::OpenMode mode;
  mode.share = platform::kShareAll;
  if (platform::File::Open(path, mode, &file) != platform::FileStatus::kOk) return false;
  char buffer[8192];
  size_t done = 0;
  // Stops once 1 MiB has been read, so the contents can exceed that by less than one buffer; a
  // read error returns false and the caller parses nothing.
  while (contents->size() < kMaxLinkFileBytes) {
    if (file.Read(buffer, sizeof buffer, &done) != platform::FileStatus::kOk) return false;
    if (done == 0) break;
    contents->append(buffer, done);
  }
  return true;
}

void ParseLinkLines(std::string_view text, std::vector<LinkLine>* out) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Handles CRLF files: " docs | D:\pub \r" gives name "docs" and target "D:\pub"; a line whose
    // name is empty is still kept.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t bar = line.find('|');
    if (bar == std::string_view::npos) continue;
    std::string_view name = TrimSpaces(line.substr(0, bar)).substr(0, kMaxLinkName);
    out->push_back({std::string(name), std::string(TrimSpaces(line.substr(bar + 1)))});
  }
}

}  // namespace

std::string LinkFilePath(const std::string& directory, const std::string& link_file) {
  if (link_file.empty()) return {};
  if (link_file.size() >= 2 && link_file[1] == ':') return link_file;
  // For directory "D:\ftp\pub", "\links.txt" gives "D:\links.txt" and "links.txt" gives
  // "D:\ftp\pub\links.txt".
  if (link_file[0] == '\\') return directory.substr(0, 2) + link_file;
  if (!directory.empty() && directory.back() == '\\') return directory + link_file;
  return directory + "\\" + link_file;
}

std::vector<LinkLine> ReadDirectoryLinks(const std::string& directory,
                                         const ListingSettings& settings) {
  std::vector<LinkLine> links;
  for (const std::string* setting : {&settings.link_file, &settings.link_file2}) {
    std::string path = LinkFilePath(directory, *setting);
    std::string contents;
    if (!path.empty() && ReadSmallFile(path, &contents)) ParseLinkLines(contents, &links);
  }
  return links;
}

bool IsShortcutName(std::string_view name) {
  size_t dot = name.rfind('.');
  // "a.LNK" and ".lnk" qualify; "lnk", which has no dot, does not.
  return dot != std::string_view::npos && EqualsIgnoringCase(name.substr(dot), ".lnk");
}

bool ReadShortcutTarget(const std::string& path, std::string* target) {
  if (platform::ReadShellLinkTarget(path, target) != platform::FileStatus::kOk) return false;
  // Even when the read succeeds, an empty target or one over 400 characters is rejected.
  return !target->empty() && target->size() <= kMaxShortcutTarget;
}

}  // namespace tovrik
