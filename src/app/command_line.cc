#include "app/command_line.h"

#include <vector>

#include "util/ascii_case.h"

namespace tovrik {

namespace {

struct SwitchDef {
  char letter;  // lower case; the upper-case letter means the same
  bool CommandLine::*flag;
};

constexpr SwitchDef kSwitches[] = {
    {'h', &CommandLine::start_hidden},
    {'i', &CommandLine::start_iconic},
    {'u', &CommandLine::exit_without_asking},
    {'s', &CommandLine::single_instance},
};

constexpr std::string_view kConsolePasswordOption = "--console-password";

bool IsSwitch(std::string_view arg) {
  if (arg.empty()) return false;
  if (arg[0] == '-') return true;
  return arg[0] == '/' && arg.size() == 2;
}

void ApplySwitch(std::string_view arg, CommandLine* line) {
  if (arg.size() < 2) return;
  const char letter = AsciiToLower(arg[1]);
  for (const SwitchDef& def : kSwitches) {
    if (def.letter == letter) line->*def.flag = true;
  }
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine line;
  bool have_file = false;
  for (std::string_view arg : args) {
    if (arg == kConsolePasswordOption) {
      line.set_console_password = true;
    } else if (IsSwitch(arg)) {
      ApplySwitch(arg, &line);
    } else if (!have_file) {
      line.config_file = std::string(arg);
      have_file = true;
    }
  }
  return line;
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return ParseCommandLine(args);
}

}  // namespace tovrik
