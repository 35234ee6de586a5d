// The command words the dispatcher knows, in the order it compares them, and
// the handler each one runs.
#pragma once

#include <span>
#include <string_view>

namespace tovrik {

class RFTPSComInterp;

using CommandHandler = void (RFTPSComInterp::*)(std::string_view line);

struct CommandEntry {
  std::string_view word;  // 3 or 4 letters; the line's prefix must equal it
  CommandHandler handler;
};

struct CommandTable {
  // Accepted in every state (compared first).
  static std::span<const CommandEntry> AnyState();
  // Accepted once logged in.
  static std::span<const CommandEntry> LoggedIn();
  // The words that keep a pending restart offset.
  static bool KeepsRestart(std::string_view line);
  static const CommandEntry* Find(std::span<const CommandEntry> table, std::string_view line);
  static const CommandEntry* FindWord(std::string_view word);
};

// The argument of a command: the line from `column` on, blanks and tabs
// trimmed.
std::string_view CommandArgument(std::string_view line, size_t column);

}  // namespace tovrik
