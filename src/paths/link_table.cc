/*
 * Parses link-file text line by line into a map from case-folded name to target. It also reads
 * such a file from disk in 16 KiB chunks before parsing it.
 */
#include "paths/link_table.h"

#include <algorithm>

#include "paths/path_text.h"
#include "platform/files/config_path.h"
#include "platform/files/file.h"
#include "util/ascii_case.h"
#include "util/trim.h"

namespace tovrik {

namespace {

void AddLine(std::string_view line, std::unordered_map<std::string, std::string>* targets) {
  // Dropping a trailing carriage return makes files with CRLF line ends parse the same way.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // The split is at the first bar, so a target may itself contain a bar.
  const size_t bar = line.find('|');
  if (bar == std::string_view::npos) return;
  std::string_view name = TrimBlanks(line.substr(0, bar));
  const std::string_view target = TrimBlanks(line.substr(bar + 1));
  // A line with nothing on one side names no link; taking it would turn a
  // name into the bare rest of the path.
  if (name.empty() || target.empty()) return;
  name = name.substr(0, kMaxLinkNameLength);
  // emplace keeps an existing entry, which is why the first line for a name wins.
  targets->emplace(FoldCase(name), platform::ConfigPathToWindows(std::string(target)));
}

}  // namespace

LinkTable LinkTable::Parse(std::string_view text) {
  LinkTable table;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    AddLine(text.substr(0, end), &table.targets_);
    // A last line without a newline is still parsed; the newline itself is skipped.
    text.remove_prefix(end == text.size() ? end : end + 1);
  }
  return table;
}

const std::string* LinkTable::Find(std::string_view name) const {
  auto it = targets_.find(FoldCase(name));
  return it == targets_.end() ? nullptr : &it->second;
}

platform::FileStatus ReadLinkTable(const std::string& windows_path, LinkTable* out) {
  using platform::FileStatus;
  platform::File file;
  platform::OpenMode mode;
  mode.access = platform::kAccessRead;
  mode.share = platform::kShareAll;
  FileStatus st = platform::File::Open(windows_path, mode, &file);
  if (st != FileStatus::kOk) return st;
  std::string text;
  char buffer[16384];
  size_t done = 0;
  while ((st = file.Read(buffer, sizeof buffer, &done)) == FileStatus::kOk && done > 0) {
    text.append(buffer, done);
  }
  // On a read error, out is left untouched.
  if (st != FileStatus::kOk) return st;
  *out = LinkTable::Parse(text);
  return FileStatus::kOk;
}

}  // namespace tovrik
