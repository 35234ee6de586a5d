/*
 * Builds the reply lines that carry operator text. Each builder frames or splits its text, puts
 * the three-digit code in front and runs ExpandVariables over the result. The greeting and
 * sign-off take their lines through the process sign-on/sign-off table and its caches. Message
 * files are resolved and read directly, and event hook texts are split here.
 */
#include "session/messages/message_replies.h"

#include <cstdio>

#include "log/string_table.h"
#include "log/text_ids.h"
#include "paths/resolve_links.h"
#include "platform/files/config_path.h"
#include "session/messages/expand_variables.h"
#include "session/messages/message_file_reader.h"
#include "session/messages/sign_on_off_table.h"

namespace tovrik {

namespace {

std::string CodePrefix(int code, char separator) {
  char prefix[16];
  // %03d pads the code to three digits, so 220 with '-' gives "220-"; 16 bytes are enough for any
  // int and the separator.
  std::snprintf(prefix, sizeof prefix, "%03d%c", code, separator);
  return prefix;
}

}  // namespace

std::vector<std::string> FramedReplyLines(int code, std::span<const std::string> lines,
                                          const VariableSource& source) {
  std::vector<std::string> replies;
  for (size_t i = 0; i < lines.size(); ++i) {
    // With three lines the separators run '-', '-', ' ', so only the last line ends the multi-line
    // reply.
    const char separator = i + 1 < lines.size() ? '-' : ' ';
    // The prefix is expanded along with the line, so the 511-character limit counts the code too.
    replies.push_back(ExpandVariables(CodePrefix(code, separator) + lines[i], source));
  }
  return replies;
}

std::vector<std::string> GreetingReplyLines(const VariableSource& source) {
  std::vector<std::string> lines;
  // The store is only asked for sign-on lines once the table has been loaded.
  if (ProcessSignOnOffTable().loaded())
    lines = GetMessageLines(MessageFileKind::kSignOn, source.HostIp());
  // The banner leads the reply; it gets '-' when sign-on lines follow so that their last line
  // closes the reply.
  std::vector<std::string> replies{CodePrefix(220, lines.empty() ? ' ' : '-') +
                                   std::string(kGreetingBanner)};
  for (std::string& line : FramedReplyLines(220, lines, source)) replies.push_back(std::move(line));
  return replies;
}

std::vector<std::string> SignoffReplyLines(const VariableSource& source) {
  const std::vector<std::string> lines =
      GetMessageLines(MessageFileKind::kSignOff, source.HostIp());
  // With no sign-off lines, the reply is the single goodbye string from the string table.
  if (lines.empty()) return {LoadString(kReplyGoodbye)};
  return FramedReplyLines(221, lines, source);
}

std::optional<std::vector<std::string>> MessageFileReplyLines(std::string_view file_name,
                                                              const PathContext& paths, int code,
                                                              const VariableSource& source) {
  if (file_name.empty()) return std::nullopt;
  ResolveOptions options;
  options.physical = true;
  std::string physical;
  // The configured name is turned into its Windows form and resolved in physical mode into
  // `physical`, which is then read.
  ResolveLinks(platform::ConfigPathToWindows(std::string(file_name)), paths, options, &physical);
  std::optional<std::vector<std::string>> lines = ReadMessageFile(physical, kMessageFileLineMax);
  if (!lines) return std::nullopt;
  std::vector<std::string> replies;
  // Every line, the last one included, gets '-', so none of these lines ends a reply.
  const std::string prefix = CodePrefix(code, '-');
  for (const std::string& line : *lines) replies.push_back(ExpandVariables(prefix + line, source));
  return replies;
}

std::vector<std::string> TextReplyLines(std::string_view text, const VariableSource& source) {
  std::vector<std::string> replies;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A carriage return is dropped only before a line feed; one at the end of the final part
    // stays.
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    replies.push_back(ExpandVariables(line, source));
    // A final part without a line feed still gives a line; text ending in a line feed gives no
    // empty trailing line.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return replies;
}

}  // namespace tovrik
