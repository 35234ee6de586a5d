// The command line: switches start with "-" or "/" and are decided by their
// second character (h hidden, i iconic, u exit without asking, s single
// instance, in either letter case); unknown letters are ignored. The first
// other argument names the configuration file, later ones are ignored.
//
// One long option: "--console-password" (the whole argument) asks for the web
// console's password and stores its hash instead of starting the server.
//
// On this system an absolute path also starts with "/", so "/" introduces a
// switch only in an argument of exactly two characters ("/h", "/S");
// "/etc/tovrik/TOVRIK.INI" is a path, not the switch "e".
//
// Pure functions; any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tovrik {

struct CommandLine {
  bool start_hidden = false;
  bool start_iconic = false;
  bool exit_without_asking = false;
  bool single_instance = false;
  // --console-password: store the web console's password and exit.
  bool set_console_password = false;
  std::string config_file;  // as given; "" when none was given
};

// `args` holds the arguments without the program name.
CommandLine ParseCommandLine(std::span<const std::string_view> args);
// argv form: argv[0] is the program name and is skipped.
CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace tovrik
