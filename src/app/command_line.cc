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

struct LongOptionDef {
  std::string_view name;
  bool CommandLine::*flag;
};

constexpr LongOptionDef kLongOptions[] = {
    {"--console-password", &CommandLine::set_console_password},
    {"--help", &CommandLine::show_help},
    {"--version", &CommandLine::show_version},
    {"--hash-password", &CommandLine::hash_password},
    {"--otp-phrase", &CommandLine::otp_phrase},
    {"--check-config", &CommandLine::check_config},
};

const LongOptionDef* FindLongOption(std::string_view arg) {
  for (const LongOptionDef& def : kLongOptions) {
    if (def.name == arg) return &def;
  }
  return nullptr;
}

bool IsSwitch(std::string_view arg) {
  if (arg.empty()) return false;
  if (arg[0] == '-') return true;
  return arg[0] == '/' && arg.size() == 2;
}

void ApplySwitch(std::string_view arg, CommandLine* line) {
  const char letter = arg.size() < 2 ? '\0' : AsciiToLower(arg[1]);
  for (const SwitchDef& def : kSwitches) {
    if (def.letter == letter) {
      line->*def.flag = true;
      return;
    }
  }
  line->unknown.emplace_back(arg);
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  CommandLine line;
  bool have_file = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (const LongOptionDef* def = FindLongOption(arg)) {
      line.*def->flag = true;
      // The file to check is the next argument, whatever it looks like.
      if (def->flag == &CommandLine::check_config && i + 1 < args.size()) {
        line.check_config_file = std::string(args[++i]);
      }
    } else if (arg.starts_with("--")) {
      line.unknown.emplace_back(arg);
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
