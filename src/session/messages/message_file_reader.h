// Reads an operator's message file (sign-on, sign-off, login or directory
// change message) as text lines for the replies that carry it.
//
// Each line loses its line feed and a carriage return before it (files
// written on either system read the same) and is cut to a maximum length;
// the rest of a cut line is dropped, so one long line never turns into
// several reply lines. A file that ends without a line feed still gives its
// last line; an empty file gives no lines.
//
// Stateless; main thread in the server (the file layer is safe anywhere).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrik {

inline constexpr size_t kSignOnOffLineMax = 194;    // sign-on and sign-off files
inline constexpr size_t kMessageFileLineMax = 159;  // login and directory messages

// The lines of `text` as a message file holding it gives them.
std::vector<std::string> SplitMessageLines(std::string_view text, size_t line_max);

// The lines of the file at the physical `windows_path`; nothing when it
// cannot be opened or read.
std::optional<std::vector<std::string>> ReadMessageFile(const std::string& windows_path,
                                                        size_t line_max);

}  // namespace tovrik
