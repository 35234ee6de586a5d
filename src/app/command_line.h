// The command line: switches start with "-" or "/" and are decided by their
// second character (h hidden, i iconic, u exit without asking, s single
// instance, in either letter case); unknown letters set no flag. The first
// other argument names the configuration file, later ones are ignored.
//
// Long options (the whole argument) run a task instead of the server:
//   --console-password   store the web console's password hash
//   --help, --version    print and exit
//   --check-config FILE  check FILE (the next argument) and exit
//   --hash-password      print the stored form of a password
//   --otp-phrase         print the stored form of a one-time-password phrase
// An unknown switch or long option is recorded in `unknown`; the process
// then prints the usage and exits with 2 instead of starting a server.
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
#include <vector>

namespace tovrik {

struct CommandLine {
  bool start_hidden = false;
  bool start_iconic = false;
  bool exit_without_asking = false;
  bool single_instance = false;
  // --console-password: store the web console's password and exit.
  bool set_console_password = false;
  bool show_help = false;
  bool show_version = false;
  bool hash_password = false;
  bool otp_phrase = false;
  bool check_config = false;
  std::string check_config_file;  // the argument after --check-config
  // Switches and long options that mean nothing, as given.
  std::vector<std::string> unknown;
  std::string config_file;  // as given; "" when none was given
};

// `args` holds the arguments without the program name.
CommandLine ParseCommandLine(std::span<const std::string_view> args);
// argv form: argv[0] is the program name and is skipped.
CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace tovrik
