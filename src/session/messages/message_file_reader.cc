/*
 * Turns a message file into text lines: ReadMessageFile reads the whole file in 8 KiB chunks, then
 * hands the text to SplitMessageLines, which cuts it at line feeds and trims each line.
 */
#include "session/messages/message_file_reader.h"

#include "platform/files/file.h"

namespace tovrik {

std::vector<std::string> SplitMessageLines(std::string_view text, size_t line_max) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Only a carriage return directly before the line feed is removed.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line.substr(0, line_max));
    if (end == std::string_view::npos) break;
    // Text that ends in a line feed becomes empty here and the loop stops, so "a\nb\n" gives "a"
    // and "b" with no empty third line.
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<std::vector<std::string>> ReadMessageFile(const std::string& windows_path,
                                                        size_t line_max) {
  platform::File file;
  platform::OpenMode mode;
  mode.access = platform::kAccessRead;
  mode.share = platform::kShareAll;
  if (platform::File::Open(windows_path, mode, &file) != platform::FileStatus::kOk)
    return std::nullopt;
  std::string text;
  char buffer[8192];
  size_t done = 0;
  for (;;) {
    // A read error partway through throws away everything read so far, and the caller gets
    // nothing.
    if (file.Read(buffer, sizeof buffer, &done) != platform::FileStatus::kOk) return std::nullopt;
    // A read of zero bytes marks the end of the file.
    if (done == 0) break;
    text.append(buffer, done);
  }
  return SplitMessageLines(text, line_max);
}

}  // namespace tovrik
