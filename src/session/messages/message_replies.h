// The reply lines that carry operator-written text: the greeting with its
// sign-on lines, the sign-off, message files and event hook reply texts. Each
// function returns the finished lines, variables expanded, in sending order;
// the session queues every one of them with its SendReply.
//
// Texts are copied into the replies, never used as printf formats, so a "%s"
// or "%n" in a message file reaches the client as written.
//
// Main thread only (the account store, the sign-on/sign-off table and the
// server state belong to it).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "paths/path_context.h"
#include "session/messages/variable_source.h"

namespace tovrik {

inline constexpr std::string_view kGreetingBanner = "Tovrik FTP-Server v2.5n for WinSock ready...";

// Code `code` in front of each line, "-" after it on all but the last line
// and " " on the last ("220-...", "220 ..."), each line expanded.
std::vector<std::string> FramedReplyLines(int code, std::span<const std::string> lines,
                                          const VariableSource& source);

// "220-" and the banner (not expanded), then the sign-on lines of the
// source's server address framed as above; "220 " and the banner alone when
// there are none or the sign-on/sign-off table was never loaded.
std::vector<std::string> GreetingReplyLines(const VariableSource& source);

// The sign-off lines of the source's server address framed with "221";
// "221 Goodbye!" when there are none.
std::vector<std::string> SignoffReplyLines(const VariableSource& source);

// The message file `file_name` ("" for none; either path form, as the
// configuration may write it), resolved in physical mode against `paths` (a
// relative name lies in the current directory): each
// line as `code`, "-" and the line, expanded. Nothing when there is no name
// or the file cannot be read (the caller may then try another file).
std::optional<std::vector<std::string>> MessageFileReplyLines(std::string_view file_name,
                                                              const PathContext& paths, int code,
                                                              const VariableSource& source);

// An event hook's reply text: one line for every part that ends in a line
// feed (empty ones too), and one for the rest after the last line feed when
// it is not empty; a carriage return before a line feed is dropped. Each
// line expanded.
std::vector<std::string> TextReplyLines(std::string_view text, const VariableSource& source);

}  // namespace tovrik
